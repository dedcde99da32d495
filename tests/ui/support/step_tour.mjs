// Takes the page through every step and state a user meets, in one language, calling
// `visit(name)` at each. Needs a page opened with `tourBridge`; `wait` lets the page's timers
// run (by default on the paused clock; a page on real time passes a real wait).
import { countdownMs, transitionMs } from './wizard_walk.mjs';

export const tourBridge = {
  get_available_drives: {
    resolve: [
      { letter: 'C:', label: 'Local Disk', free_bytes: 256 * 2 ** 30 + 7 * 2 ** 28 },
      { letter: 'D:', label: 'Data', free_bytes: 1.6 * 2 ** 40 },
    ],
  },
  install_app: 'hold',
  create_shortcuts: { reject: 'Access is denied' },
  launch_app: 'hold',
};

const noSpace = { success: false, install_path: '', error: 'Not enough disk space: 64.0 MB free, need at least 100 MB' };
const installed = { success: true, install_path: 'C:\\Quenlark', error: null };

const shown = (page, id, display) =>
  page.waitForFunction(([i, d]) => document.getElementById(i).style.display === d, [id, display]);
const held = (page, name) => page.waitForFunction((n) => window.__fakeBridge.isHeld(n), name);
const settle = (page, name, result) =>
  page.evaluate(([n, r]) => window.__fakeBridge.settle(n, { resolve: r }), [name, result]);
const scrollDisclaimer = (page, to) =>
  page.$eval('#disclaimerBody', (panel, end) => { panel.scrollTop = end ? panel.scrollHeight : 0; }, to === 'end');

export async function tourSteps(page, lang, seen, wait = (ms) => page.clock.runFor(ms)) {
  // A control half way through a fade is no state a user reads.
  const visit = async (name) => {
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
    await seen(name);
  };
  await visit('1-welcome');
  await page.click('#btnGo');
  await wait(transitionMs);
  await page.click(`#stepLanguage [data-lang="${lang}"]`);
  await visit('2-language');
  await page.click('#btnLangOk');
  // Past the countdown and the fade-in of the button's label.
  await wait(countdownMs + 400);
  await visit('3-disclaimer');
  await scrollDisclaimer(page, 'end');
  await visit('3-disclaimer-end');
  await scrollDisclaimer(page, 'start');
  await page.click('#btnStartInstall');
  await wait(transitionMs);
  await page.click('.drive-item[data-drive="C:"]');
  await visit('4-location');
  await page.click('#btnNext');
  await wait(transitionMs);
  await held(page, 'install_app');
  await page.evaluate(() => window.__fakeBridge.emit('install-progress', 42));
  await visit('5-progress');
  await settle(page, 'install_app', noSpace);
  await shown(page, 'installError', 'flex');
  await visit('5-no-space');
  await page.click('#btnRetry');
  await held(page, 'install_app');
  await settle(page, 'install_app', installed);
  await wait(600 + transitionMs);
  await visit('6-complete');
  await page.click('#btnLaunch');
  await shown(page, 'shortcutError', 'block');
  await visit('6-shortcut-failed');
}
