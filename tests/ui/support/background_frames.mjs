// Frames of the real background (the page's own start-up code and shader, in Chromium's
// software WebGL) over a whole cycle of its motion, folded into one picture: each pixel the
// brightest that any of the moments put there, already composited over the page colour. Text
// on this page is lighter than what lies behind it, so the picture is the worst background of
// every moment at once, and a figure measured on it bounds the worst pixel of the worst moment.
import { launchChromium, openPlasmaPage, startServer } from '../plasma_harness.mjs';

const SETUP_MS = 1000;
// The field moves at T = 0.4 s⁻¹ × t. Its terms repeat in T every 2π and every 2π / 0.34,
// so the whole motion repeats after T = 100π: about 785 seconds.
export const CYCLE_SECONDS = (100 * Math.PI) / 0.4;

function evenMoments(count) {
  return Array.from({ length: count }, (_, k) => (k * CYCLE_SECONDS) / count);
}

// Runs in the harness page: draws each moment and returns, per moment, the mean luminance and,
// if `fold` is set, the per-pixel brightest composite as base64 RGBA (top row first).
function drawMoments({ setupMs, seconds, renderScale, fold }) {
  const page = [10, 10, 15];
  const linear = (c) => (c <= 10 ? c / 3295 : ((c / 255 + 0.055) / 1.055) ** 2.4);
  const canvasSize = window.startAt(setupMs, { renderScale });
  const gl = document.querySelector('#plasmaBg canvas').getContext('webgl2');
  const { width, height } = canvasSize;
  const frame = new Uint8Array(width * height * 4);
  const brightest = new Uint8Array(width * height * 4);
  const brightestLuminance = new Float32Array(width * height).fill(-1);
  const means = [];
  for (const second of seconds) {
    window.runFrame(setupMs + second * 1000);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, frame);
    let sum = 0;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const from = ((height - 1 - y) * width + x) * 4;
        const alpha = frame[from + 3] / 255;
        const rgb = page.map((c, i) => Math.round(alpha * frame[from + i] + (1 - alpha) * c));
        const luminance = 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
        sum += luminance;
        const at = y * width + x;
        if (!fold || luminance <= brightestLuminance[at]) continue;
        brightestLuminance[at] = luminance;
        brightest.set([...rgb, 255], at * 4);
      }
    }
    means.push(sum / (width * height));
  }
  let base64 = '';
  if (fold) {
    let binary = '';
    for (let i = 0; i < brightest.length; i += 0x8000) binary += String.fromCharCode(...brightest.subarray(i, i + 0x8000));
    base64 = btoa(binary);
  }
  return { width, height, means, base64 };
}

async function draw(browser, pageUrl, size, options) {
  const { page, errors } = await openPlasmaPage(browser, pageUrl, size);
  try {
    const result = await page.evaluate(drawMoments, { setupMs: SETUP_MS, ...options });
    if (errors.length) throw new Error(`background page: ${errors.join('; ')}`);
    return result;
  } finally {
    await page.close();
  }
}

// `moments` spread evenly over the cycle, plus the brightest moment (highest mean luminance
// over the window) found in a finer sweep drawn at an eighth of the size.
export async function brightestBackground({ width, height, moments = 64, sweep = 512 }) {
  const { server, pageUrl } = await startServer();
  const browser = await launchChromium();
  try {
    const size = { width, height };
    const swept = evenMoments(sweep);
    const coarse = await draw(browser, pageUrl, size, { seconds: swept, renderScale: 1 / 8, fold: false });
    const brightestAt = swept[coarse.means.indexOf(Math.max(...coarse.means))];
    const seconds = [...evenMoments(moments), brightestAt];
    const full = await draw(browser, pageUrl, size, { seconds, renderScale: 1, fold: true });
    return { ...full, seconds, brightestAt };
  } finally {
    await browser.close();
    server.close();
  }
}
