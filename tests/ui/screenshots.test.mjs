// A screenshot of every step in each language, and of the failure block for a drive without
// room, with the live background and real timers, as test artifacts (the README's set under
// docs/screenshots/ is copied from them).
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { artifactPath, openPage, startSession } from './support/page_session.mjs';
import { activeStep } from './support/wizard_walk.mjs';

const drives = [
  { letter: 'C:', label: 'Local Disk', free_bytes: 256 * 2 ** 30 + 7 * 2 ** 28 },
  { letter: 'D:', label: 'Data', free_bytes: 1.6 * 2 ** 40 },
];

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

const afterTransition = (page) => page.waitForTimeout(550);

async function capture(page, lang, name, stepId) {
  assert.equal(await activeStep(page), stepId);
  await page.evaluate(() => document.fonts.ready);
  // Let the background draw at least one frame of the current scene.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const path = artifactPath('screenshots', lang, `${name}.png`);
  await page.screenshot({ path });
  assert.ok(existsSync(path));
}

for (const lang of ['en', 'zh']) {
  test(`screenshots of the six steps in ${lang}`, { timeout: 180_000 }, async () => {
    const { page } = await openPage(session, {
      clock: false,
      background: true,
      bridge: { get_available_drives: { resolve: drives }, install_app: 'hold' },
    });
    await capture(page, lang, '1-welcome', 'stepWelcome');
    await page.click('#btnGo');
    await afterTransition(page);
    await page.click(`#stepLanguage [data-lang="${lang}"]`);
    await capture(page, lang, '2-language', 'stepLanguage');
    await page.click('#btnLangOk');
    await page.waitForFunction(() => !document.getElementById('btnStartInstall').disabled, null, { timeout: 10_000 });
    await capture(page, lang, '3-disclaimer', 'stepDisclaimer');
    await page.click('#btnStartInstall');
    await afterTransition(page);
    await page.click('.drive-item[data-drive="C:"]');
    await capture(page, lang, '4-location', 'stepLocation');
    await page.click('#btnNext');
    await page.waitForFunction(() => window.__fakeBridge.isHeld('install_app'));
    await page.evaluate(() => window.__fakeBridge.emit('install-progress', 42));
    await capture(page, lang, '5-progress', 'stepProgress');
    const noSpace = { success: false, install_path: '', error: 'Not enough disk space: 64.0 MB free, need at least 100 MB' };
    await page.evaluate((result) => window.__fakeBridge.settle('install_app', { resolve: result }), noSpace);
    await page.waitForFunction(() => document.getElementById('installError').style.display === 'flex');
    await capture(page, lang, '5-no-space', 'stepProgress');
    await page.click('#btnRetry');
    await page.waitForFunction(() => window.__fakeBridge.isHeld('install_app'));
    await page.evaluate(() => window.__fakeBridge.settle('install_app', { resolve: { success: true, install_path: 'C:\\Quenlark', error: null } }));
    await page.waitForFunction(() => document.getElementById('stepComplete').classList.contains('active'), null, { timeout: 10_000 });
    await afterTransition(page);
    await capture(page, lang, '6-complete', 'stepComplete');
  });
}
