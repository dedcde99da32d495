// The wizard's own timing with the background drawn in software (Chromium, SwiftShader): a
// preview walk from GO to the completion step with the background moving and with reduced
// motion, and the disclaimer countdown's length as the user sees it. Prints "NAME VALUE UNIT".
//   node bench/plasma/wizard_timing.mjs DIST_DIR
import { startStaticServer } from '../../tests/ui/support/static_server.mjs';
import { launchChromium } from '../../tests/ui/plasma_harness.mjs';

const dist = process.argv[2];
const poll = { polling: 20, timeout: 120_000 };

// The simulated run draws its steps from Math.random; a fixed value makes both walks equal.
function steadyRandom() {
  Math.random = () => 0.5;
}

async function walk(browser, url, reducedMotion) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 800 }, reducedMotion });
  await page.addInitScript(steadyRandom);
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('btnNext').textContent === 'Next', null, poll);
  const active = (id) => page.waitForFunction((step) => document.querySelector('.step.active')?.id === step, id, poll);
  // A click lands only after the previous move's half second, as a person's would.
  const settle = () => page.waitForTimeout(550);
  const started = Date.now();
  await page.click('#btnGo');
  await active('stepLanguage');
  await settle();
  await page.click('#btnLangOk');
  const countdownStart = await page.evaluate(() => performance.now());
  await page.waitForFunction(() => !document.getElementById('btnStartInstall').disabled, null, poll);
  const countdownMs = (await page.evaluate(() => performance.now())) - countdownStart;
  await page.click('#btnStartInstall');
  await active('stepLocation');
  await settle();
  await page.click('.drive-item[data-drive="C:"]');
  await page.click('#btnNext');
  await active('stepComplete');
  const walkMs = Date.now() - started;
  await page.close();
  return { walkMs, countdownMs };
}

const server = await startStaticServer(dist);
const browser = await launchChromium();
try {
  const still = await walk(browser, server.url, 'reduce');
  const moving = await walk(browser, server.url, 'no-preference');
  console.log(`wizard_walk_s_still ${(still.walkMs / 1000).toFixed(2)} s`);
  console.log(`wizard_walk_s_moving ${(moving.walkMs / 1000).toFixed(2)} s`);
  console.log(`wizard_walk_moving_over_still ${(moving.walkMs / still.walkMs).toFixed(3)} ratio`);
  console.log(`countdown_s_moving ${(moving.countdownMs / 1000).toFixed(2)} s`);
} finally {
  await browser.close();
  await server.close();
}
