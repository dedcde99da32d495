// Measures the plasma's frame time in Chromium with WebGL 2 in software (SwiftShader) at the
// installer's window size. Prints figures only; there is no target.
//   node tests/ui/plasma_frame_time.mjs [frames]
import { startServer, launchChromium, openPlasmaPage } from './plasma_harness.mjs';

const WIDTH = 1100;
const HEIGHT = 800;
const frames = Number(process.argv[2] ?? 20);

// Draw at successive times by hand; reading one pixel back waits for the frame to finish.
async function drawTimes(browser, pageUrl) {
  const { page } = await openPlasmaPage(browser, pageUrl, { width: WIDTH, height: HEIGHT });
  return page.evaluate(([count, centre]) => {
    window.probe = [centre];
    window.startAt(0, {});
    window.runFrame(0);
    const times = [];
    for (let i = 1; i <= count; i++) {
      const start = performance.now();
      window.runFrame(i * 16.7);
      times.push(performance.now() - start);
    }
    return times;
  }, [frames, [WIDTH / 2, HEIGHT / 2]]);
}

// The browser's own frame clock for a few seconds: frames actually presented per second.
async function presentedFrameRate(browser, pageUrl, seconds) {
  const { page } = await openPlasmaPage(browser, `${pageUrl}?clock=real`, { width: WIDTH, height: HEIGHT });
  await page.evaluate(() => window.startAt(performance.now(), {}));
  await page.waitForTimeout(1000);
  const first = await page.evaluate(() => [window.draws.length, performance.now()]);
  await page.waitForTimeout(seconds * 1000);
  const last = await page.evaluate(() => [window.draws.length, performance.now()]);
  return ((last[0] - first[0]) * 1000) / (last[1] - first[1]);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const { server, pageUrl } = await startServer();
const browser = await launchChromium();
try {
  const times = await drawTimes(browser, pageUrl);
  const mean = times.reduce((sum, t) => sum + t, 0) / times.length;
  console.log(`plasma_frame_ms_median ${median(times).toFixed(1)} ms (${WIDTH}x${HEIGHT}, ${frames} frames)`);
  console.log(`plasma_frame_ms_mean ${mean.toFixed(1)} ms`);
  console.log(`plasma_frames_per_second ${(await presentedFrameRate(browser, pageUrl, 5)).toFixed(1)} /s`);
} finally {
  await browser.close();
  server.close();
}
