// The plasma's frame time at the installer's window size with WebGL 2 in software: in Chromium
// (SwiftShader) and, given the page probe, in a WebKitGTK window like the installer's (Mesa's
// llvmpipe under Xvfb). Prints "NAME VALUE UNIT" lines; there is no target.
//   node bench/plasma/frame_time.mjs [--frames N] [--webkit-probe PROGRAM]
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { parseArgs } from 'node:util';
import { startServer, launchChromium, openPlasmaPage } from '../../tests/ui/plasma_harness.mjs';

const WIDTH = 1100;
const HEIGHT = 800;
const PRESENT_SECONDS = 5;
const { values } = parseArgs({ options: { frames: { type: 'string', default: '20' }, 'webkit-probe': { type: 'string' } } });
const frames = Number(values.frames);

// Function bodies run inside the test page, the same in both engines.
const WAIT_READY = 'while (!window.pageReady) await new Promise((resolve) => setTimeout(resolve, 20));';

// Frames drawn by hand at successive times; reading one pixel back waits for each to finish.
const DRAW_TIMES = `${WAIT_READY}
  window.probe = [[${WIDTH / 2}, ${HEIGHT / 2}]];
  const size = window.startAt(0, {});
  window.runFrame(0);
  const times = [];
  for (let i = 1; i <= ${frames}; i++) {
    const start = performance.now();
    window.runFrame(i * 16.7);
    times.push(performance.now() - start);
  }
  const gl = document.querySelector('#plasmaBg canvas').getContext('webgl2');
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
  return JSON.stringify({ size, times, renderer });`;

// The engine's own frame clock: frames drawn per second once the first second has passed.
const PRESENTED_RATE = `${WAIT_READY}
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const size = window.startAt(performance.now(), {});
  await sleep(1000);
  const first = [window.draws.length, performance.now()];
  await sleep(${PRESENT_SECONDS * 1000});
  const last = [window.draws.length, performance.now()];
  return JSON.stringify({ size, perSecond: ((last[0] - first[0]) * 1000) / (last[1] - first[1]) });`;

async function inChromium(browser, url, body) {
  const { page } = await openPlasmaPage(browser, url, { width: WIDTH, height: HEIGHT });
  const result = JSON.parse(await page.evaluate(`(async () => { ${body} })()`));
  await page.close();
  return result;
}

async function inWebKit(probe, url, body) {
  const { stdout } = await promisify(execFile)(probe, [url, body], { timeout: 300_000 });
  return JSON.parse(stdout);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function print(engine, { size, times, renderer }, { perSecond }) {
  if (size?.width !== WIDTH || size?.height !== HEIGHT) {
    throw new Error(`${engine}: drawing buffer ${JSON.stringify(size)}, expected ${WIDTH}x${HEIGHT}`);
  }
  console.error(`# ${engine}: ${renderer}, ${times.length} frames`);
  const mean = times.reduce((sum, t) => sum + t, 0) / times.length;
  console.log(`plasma_frame_ms_median_${engine} ${median(times).toFixed(1)} ms`);
  console.log(`plasma_frame_ms_mean_${engine} ${mean.toFixed(1)} ms`);
  console.log(`plasma_frames_per_second_${engine} ${perSecond.toFixed(1)} /s`);
}

const { server, pageUrl } = await startServer();
try {
  const browser = await launchChromium();
  try {
    print('chromium', await inChromium(browser, pageUrl, DRAW_TIMES), await inChromium(browser, `${pageUrl}?clock=real`, PRESENTED_RATE));
  } finally {
    await browser.close();
  }
  const probe = values['webkit-probe'];
  if (probe) print('webkit', await inWebKit(probe, pageUrl, DRAW_TIMES), await inWebKit(probe, `${pageUrl}?clock=real`, PRESENTED_RATE));
} finally {
  server.close();
}
