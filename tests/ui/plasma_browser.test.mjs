// The background in Chromium with WebGL 2 in software: pixels against a CPU reference, the
// loop's stops and restarts, and the page without WebGL 2.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, launchChromium, openPlasmaPage } from './plasma_harness.mjs';
import { referencePixel } from './plasma_reference.mjs';

const VIOLET = [180 / 255, 151 / 255, 207 / 255];
const PAGE_UNIFORMS = {
  uCustomColor: VIOLET, uUseCustomColor: 1, uSpeed: 0.4, uDirection: 1,
  uScale: 1, uOpacity: 1, uMouse: [0, 0], uMouseInteractive: 0,
};
// Out of 255: the shader runs in 32-bit floats, the reference in doubles.
const TOLERANCE = 2;
const SETUP_MS = 1000;
const smoothstep = (w) => w * w * (3 - 2 * w);

let server;
let pageUrl;
let browser;

before(async () => {
  ({ server, pageUrl } = await startServer());
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A 6 x 4 grid of drawing-buffer pixels.
function probeGrid(width, height) {
  const grid = [];
  for (let i = 0; i < 6; i++) {
    for (let j = 0; j < 4; j++) grid.push([Math.floor(((i + 0.5) * width) / 6), Math.floor(((j + 0.5) * height) / 4)]);
  }
  return grid;
}

function assertMatchesReference(draw, probe, uniforms, label) {
  draw.pixels.forEach((pixel, k) => {
    const expected = referencePixel(probe[k][0], probe[k][1], uniforms).map((v) => v * 255);
    const worst = Math.max(...pixel.map((v, c) => Math.abs(v - expected[c])));
    assert.ok(worst <= TOLERANCE,
      `${label} at ${probe[k]}: got ${pixel}, expected ${expected.map((v) => v.toFixed(1))}`);
  });
}

async function openPage(size) {
  const opened = await openPlasmaPage(browser, pageUrl, size);
  return { ...opened, state: (expression) => opened.page.evaluate(expression) };
}

// The page's animation frames are driven by hand, so Playwright must poll on a timer.
function waitFor(page, predicate) {
  return page.waitForFunction(predicate, undefined, { polling: 20 });
}

async function runFrame(page, timestampMs) {
  const before = await page.evaluate(() => window.draws.length);
  await page.evaluate((t) => window.runFrame(t), timestampMs);
  return page.evaluate((from) => window.draws.slice(from), before);
}

test('frames at a chosen time match the CPU reference of the field', async () => {
  const cases = [
    { label: 'page settings', options: {}, seconds: 2.5, uniforms: {} },
    {
      label: 'untinted, reversed, faster, zoomed, half opaque',
      options: { color: '', direction: 'reverse', speed: 1.5, scale: 1.3, opacity: 0.6 },
      seconds: 4,
      uniforms: { uCustomColor: [1, 1, 1], uUseCustomColor: 0, uSpeed: 0.6, uDirection: -1, uScale: 1.3, uOpacity: 0.6 },
    },
    {
      label: 'ping-pong on its way back, other tint',
      options: { direction: 'pingpong', color: '5aa0e6' },
      seconds: 13,
      uniforms: { uCustomColor: [90 / 255, 160 / 255, 230 / 255], iTime: 10 * (1 - smoothstep(0.3)) },
    },
    {
      label: 'pointer bends the field',
      options: { mouseInteractive: true },
      seconds: 1,
      pointer: [70, 200],
      size: { width: 480, height: 360 },
      uniforms: { uMouse: [70, 200], uMouseInteractive: 1 },
    },
  ];
  for (const { label, options, seconds, pointer, size = { width: 120, height: 90 }, uniforms } of cases) {
    const { page, errors } = await openPage(size);
    const probe = probeGrid(size.width, size.height);
    await page.evaluate(([grid, opts]) => { window.probe = grid; window.startAt(1000, opts); }, [probe, options]);
    if (pointer) await page.mouse.move(...pointer);
    const draws = await runFrame(page, SETUP_MS + seconds * 1000);
    assert.equal(draws.length, 1, label);
    const expected = { ...PAGE_UNIFORMS, iResolution: [size.width, size.height], iTime: seconds, ...uniforms };
    assertMatchesReference(draws[0], probe, expected, label);
    assert.deepEqual(errors, [], label);
    await page.close();
  }
});

test('drawing buffer follows the capped device pixel ratio', async () => {
  const cases = [
    [{ width: 120, height: 90, deviceScaleFactor: 3 }, [240, 180]],
    [{ width: 801, height: 40, deviceScaleFactor: 1.25 }, [1001, 50]],
  ];
  for (const [size, [width, height]] of cases) {
    const { page } = await openPage(size);
    assert.deepEqual(await page.evaluate(() => window.startAt(1000, {})), { width, height });
    const [draw] = await runFrame(page, 2000);
    assert.deepEqual([draw.width, draw.height], [width, height]);
    await page.close();
  }
});

// The small buffer as the browser stretches it over the window: bilinear, pixel centres
// aligned, edges clamped. Coordinates from the bottom left, as read back.
function stretchedPixel(draw, x, y, fullWidth, fullHeight) {
  const sample = (u, size) => {
    const s = Math.min(Math.max(u, 0), size - 1);
    const i = Math.min(Math.floor(s), size - 2 < 0 ? 0 : size - 2);
    return [i, s - i];
  };
  const [i, fx] = sample(((x + 0.5) * draw.width) / fullWidth - 0.5, draw.width);
  const [j, fy] = sample(((y + 0.5) * draw.height) / fullHeight - 0.5, draw.height);
  const at = (a, b, c) => draw.whole[(b * draw.width + a) * 4 + c];
  return [0, 1, 2, 3].map((c) => (at(i, j, c) * (1 - fx) + at(i + 1, j, c) * fx) * (1 - fy)
    + (at(i, j + 1, c) * (1 - fx) + at(i + 1, j + 1, c) * fx) * fy);
}

test('drawn in software the field starts at an eighth, stretched back close to the full picture; a still frame keeps the full size', async () => {
  const size = { width: 1100, height: 800 };
  const { page, errors } = await openPage(size);
  await page.evaluate(() => { window.readWhole = true; window.startAt(1000, { renderScale: undefined }); });
  const [cut] = await runFrame(page, 3500);
  assert.deepEqual([cut.width, cut.height], [137, 100]);
  assert.equal(cut.time, 2.5);

  const uniforms = { ...PAGE_UNIFORMS, iResolution: [size.width, size.height], iTime: 2.5 };
  const differences = [];
  for (let gx = 0; gx < 44; gx++) {
    for (let gy = 0; gy < 32; gy++) {
      const [x, y] = [Math.floor((gx + 0.5) * 25), Math.floor((gy + 0.5) * 25)];
      const expected = referencePixel(x, y, uniforms).map((v) => v * 255);
      const shown = stretchedPixel(cut, x, y, size.width, size.height);
      differences.push(...shown.map((v, c) => Math.abs(v - expected[c])));
    }
  }
  differences.sort((a, b) => a - b);
  const mean = differences.reduce((sum, d) => sum + d, 0) / differences.length;
  const p99 = differences[Math.floor(differences.length * 0.99)];
  // Out of 255. Measured: mean 0.6, 99th percentile 8.8 (a quarter gives 0.25 and 1.4). Most
  // of the field is smooth enough to lose nothing; what differs is the blur of the brightest
  // ridges, which the bound keeps within about 6 % of the range for all but 1 % of samples.
  const summary = `mean ${mean.toFixed(2)}, 99th percentile ${p99.toFixed(2)}`;
  assert.ok(mean <= 1.5 && p99 <= 16, summary);

  // A still frame is drawn once, so it keeps the full size.
  await page.evaluate(() => { window.readWhole = false; });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await waitFor(page, () => document.querySelector('#plasmaBg canvas').width === 1100);
  const [still] = await runFrame(page, 4000);
  assert.deepEqual([still.width, still.height, still.time], [1100, 800, 0]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('no frame is drawn while hidden; drawing resumes at the current time', async () => {
  const { page, state } = await openPage({ width: 120, height: 90 });
  await page.evaluate(() => window.startAt(1000, {}));
  assert.equal((await runFrame(page, 2000))[0].time, 1);

  await page.evaluate(() => { document.getElementById('plasmaBg').style.top = '-10000px'; });
  await waitFor(page, () => window.intersecting === false);
  assert.deepEqual(await runFrame(page, 3000), [], 'the frame after hiding draws nothing');
  assert.equal(await state(() => window.pendingFrames()), 0, 'and requests no further frame');

  await page.evaluate(() => { document.getElementById('plasmaBg').style.top = '0'; });
  await waitFor(page, () => window.intersecting === true);
  assert.equal(await state(() => window.pendingFrames()), 1);
  const draws = await runFrame(page, 9000);
  assert.deepEqual(draws.map((draw) => draw.time), [8]);
  assert.equal(await state(() => window.pendingFrames()), 1, 'the loop runs on');
  await page.close();
});

test('drawn in software, each frame is followed by one that measures its cost, then a rest sized from it', async () => {
  const { page, state, errors } = await openPage({ width: 120, height: 90 });
  await page.evaluate(() => window.startAt(1000, { renderScale: undefined }));
  assert.equal((await runFrame(page, 1000)).length, 1);
  assert.deepEqual(await runFrame(page, 1020), [], 'the next frame only measures');
  // 20 ms until the browser was ready again: drawing may take a sixth of the time. (The
  // test's own polling adds timers of its own, so only the latest is read.)
  const lastTimer = () => state(() => window.timers.at(-1));
  assert.equal(await lastTimer(), 100);
  await waitFor(page, () => window.pendingFrames() === 1);
  assert.deepEqual((await runFrame(page, 1125)).map((draw) => draw.time), [0.125]);

  // Hidden while resting: the frame after the rest draws nothing and asks for no other.
  assert.deepEqual(await runFrame(page, 1135), []);
  assert.equal(await lastTimer(), 90, 'the running cost is now 17.5 ms; the frame came 5 ms later than planned');
  await page.evaluate(() => { document.getElementById('plasmaBg').style.top = '-10000px'; });
  await waitFor(page, () => window.intersecting === false && window.pendingFrames() === 1);
  assert.deepEqual(await runFrame(page, 1400), []);
  assert.equal(await state(() => window.pendingFrames()), 0);
  // Shown again, the first frame draws: the time it was hidden is not taken as a frame's cost.
  await page.evaluate(() => { document.getElementById('plasmaBg').style.top = '0'; });
  await waitFor(page, () => window.pendingFrames() === 1);
  assert.deepEqual((await runFrame(page, 5000)).map((draw) => draw.time), [4]);
  assert.deepEqual(await runFrame(page, 5030), []);
  assert.equal(await lastTimer(), 88.75, 'the running cost is now 20.625 ms');
  // A frame that took longer than the slowest rate allows leaves no time to rest: the frame
  // that measured it is drawn at once.
  await waitFor(page, () => window.pendingFrames() === 1);
  assert.deepEqual((await runFrame(page, 5250)).map((draw) => draw.time), [4.25]);
  assert.deepEqual((await runFrame(page, 5500)).map((draw) => draw.time), [4.5]);
  assert.equal(await state(() => window.pendingFrames()), 1);

  // With reduced motion a still frame is drawn once, with no measuring frame after it.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await waitFor(page, () => window.pendingFrames() === 1);
  assert.deepEqual((await runFrame(page, 6000)).map((draw) => draw.time), [0]);
  assert.equal(await state(() => window.pendingFrames()), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('with reduced motion one still frame is drawn, again after a resize', async () => {
  const { page, state } = await openPage({ width: 120, height: 90 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const probe = probeGrid(120, 90);
  await page.evaluate((grid) => { window.probe = grid; window.startAt(1000, {}); }, probe);
  const [still] = await runFrame(page, 6000);
  assertMatchesReference(still, probe, { ...PAGE_UNIFORMS, iResolution: [120, 90], iTime: 0 }, 'still frame');
  assert.equal(await state(() => window.pendingFrames()), 0);

  await page.setViewportSize({ width: 100, height: 80 });
  await waitFor(page, () => window.pendingFrames() === 1);
  const resized = await runFrame(page, 7000);
  assert.deepEqual(resized.map((draw) => [draw.time, draw.width, draw.height]), [[0, 100, 80]]);
  assert.equal(await state(() => window.pendingFrames()), 0);

  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await waitFor(page, () => window.pendingFrames() === 1);
  assert.equal((await runFrame(page, 8000))[0].time, 7, 'motion allowed again: the loop runs');
  assert.equal(await state(() => window.pendingFrames()), 1);
  await page.close();
});

test('a lost context stops the loop; the restored context draws the field again', async () => {
  const { page, state, errors } = await openPage({ width: 120, height: 90 });
  const probe = probeGrid(120, 90);
  await page.evaluate((grid) => { window.probe = grid; window.startAt(1000, {}); }, probe);
  await runFrame(page, 2000);

  await page.evaluate(() => {
    window.loseContext = document.querySelector('#plasmaBg canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await waitFor(page, () => window.contextEvents.includes('lost'));
  assert.equal(await state(() => window.pendingFrames()), 0, 'the pending frame is cancelled');

  await page.evaluate(() => window.loseContext.restoreContext());
  await waitFor(page, () => window.contextEvents.includes('restored'));
  assert.equal(await state(() => window.pendingFrames()), 1, 'restoring restarts the loop');
  const draws = await runFrame(page, 3500);
  assert.equal(draws.length, 1);
  assertMatchesReference(draws[0], probe, { ...PAGE_UNIFORMS, iResolution: [120, 90], iTime: 2.5 }, 'after restore');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a shader that does not compile is reported with its log and nothing is drawn', async () => {
  const { page, errors, state } = await openPage({ width: 120, height: 90 });
  await page.evaluate(() => {
    // A real compiler error: the fragment source gets a stray statement before it is compiled.
    const shaderSource = WebGL2RenderingContext.prototype.shaderSource;
    WebGL2RenderingContext.prototype.shaderSource = function (shader, source) {
      shaderSource.call(this, shader, source.includes('fragColor') ? `${source}\nnot glsl;` : source);
    };
    window.startAt(1000, {});
  });
  assert.deepEqual(await runFrame(page, 2000), []);
  assert.equal(await state(() => window.pendingFrames()), 0);
  assert.equal(errors.length, 1, errors.join('\n'));
  assert.match(errors[0], /fragment shader failed to compile:\n.*ERROR/s);
  await page.close();
});

test('without WebGL 2 no canvas is added', async () => {
  const webgl1Only = await launchChromium(['--disable-webgl2']);
  try {
    const { page, errors } = await openPlasmaPage(webgl1Only, pageUrl, { width: 120, height: 90 });
    const contexts = await page.evaluate(() => ['webgl2', 'webgl'].map((kind) => !!document.createElement('canvas').getContext(kind)));
    assert.deepEqual(contexts, [false, true], 'the browser offers only WebGL 1');
    assert.equal(await page.evaluate(() => window.startAt(1000, {})), null);
    assert.equal(await page.evaluate(() => document.getElementById('plasmaBg').childElementCount), 0);
    assert.equal(await page.evaluate(() => window.pendingFrames()), 0);
    assert.deepEqual(errors, []);
  } finally {
    await webgl1Only.close();
  }
});
