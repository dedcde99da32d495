// The uninstaller's steps against a stand-in bridge: the folder named in the recorded
// language, Cancel that calls nothing but the window's close, a file that resists and Retry.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openPage, startSession } from './support/page_session.mjs';
import { activeStep, text, transitionMs } from './support/wizard_walk.mjs';

// "$&" and "$'" would be expanded by a string replacement.
const folder = "/home/ada/Quenlark & co $& $'";
const query = (lang) => `?uninstall&lang=${lang}&folder=${encodeURIComponent(folder)}`;
const resisting = `Cannot remove ${folder}/quenlark/locked/held.dat: Permission denied`;

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

const callNames = async (page) => (await page.evaluate(() => window.__fakeBridge.calls)).map(({ name }) => name);
const shown = (page, selector) => page.$eval(selector, (e) => getComputedStyle(e).display !== 'none');
async function settle(page, name, outcome) {
  await page.waitForFunction((n) => window.__fakeBridge.isHeld(n), name);
  await page.evaluate(([n, o]) => window.__fakeBridge.settle(n, o), [name, outcome]);
}

describe('uninstall page', () => {
  for (const [lang, title, button] of [
    ['en', `Remove Quenlark from ${folder}?`, 'Remove'],
    ['zh', `要从 ${folder} 移除 Quenlark 吗？`, '移除'],
  ]) {
    test(`opens on the confirmation in the recorded language (${lang}), the installer's steps hidden`, async () => {
      const { page, pageErrors } = await openPage(session, { bridge: {}, query: query(lang) });
      assert.equal(await activeStep(page), 'stepUninstallConfirm');
      assert.equal(await page.$eval('#stepWelcome', (e) => e.inert), true);
      assert.equal(await text(page, '#uninstallConfirmTitle'), title);
      assert.equal(await text(page, '#btnUninstallConfirm'), button);
      assert.deepEqual(pageErrors, []);
    });
  }

  test('Cancel only closes the window', async () => {
    const { page } = await openPage(session, { bridge: { 'window|close': { resolve: null } }, query: query('en') });
    await page.click('#btnUninstallCancel');
    await page.waitForFunction(() => window.__fakeBridge.calls.length > 0);
    assert.deepEqual(await callNames(page), ['window|close']);
  });

  // The removal can end before the move to the progress step has: the end must still show.
  test('a removal that ends during the move to progress reaches the end', async () => {
    const { page } = await openPage(session, { bridge: { uninstall_app: { resolve: null } }, query: query('en') });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.__fakeBridge.calls.length > 0);
    assert.equal(await activeStep(page), 'stepUninstallProgress');
    await page.clock.runFor(transitionMs);
    await page.waitForFunction(() => document.querySelector('.step.active')?.id === 'stepUninstallDone');
  });

  test('a resisting file is named, Retry removes the rest, Close ends', async () => {
    const { page, pageErrors } = await openPage(session, {
      bridge: { uninstall_app: 'hold', 'window|close': { resolve: null } },
      query: query('en'),
    });
    await page.keyboard.press('Enter');
    await page.clock.runFor(transitionMs);
    assert.equal(await activeStep(page), 'stepUninstallProgress');
    await settle(page, 'uninstall_app', { reject: resisting });
    await page.waitForFunction(() => document.getElementById('uninstallErrorFile').textContent !== '');
    assert.equal(await text(page, '#uninstallErrorFile'), resisting);
    assert.equal(await shown(page, '#uninstallProgressWrap'), false);

    await page.keyboard.press('Enter');
    assert.equal(await shown(page, '#uninstallError'), false);
    await settle(page, 'uninstall_app', { resolve: null });
    await page.waitForFunction(() => document.querySelector('.step.active')?.id === 'stepUninstallDone');
    assert.equal(await text(page, '#uninstallDoneTitle'), 'Quenlark has been removed');
    await page.click('#btnUninstallClose');
    await page.waitForFunction(() => window.__fakeBridge.calls.at(-1).name === 'window|close');
    assert.deepEqual(await callNames(page), ['uninstall_app', 'uninstall_app', 'window|close']);
    assert.deepEqual(pageErrors, []);
  });
});
