// The whole wizard from the keyboard alone (Tab, Shift+Tab, Enter, Space, arrows) in both
// languages, and what assistive technology is told.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPage, startSession } from './support/page_session.mjs';
import { activeStep, countdownMs, transitionMs } from './support/wizard_walk.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    const ringShown = element.matches(':focus-visible') && style.outlineStyle === 'solid';
    const transparent = /rgba\(.*, 0\)$|transparent/.test(style.outlineColor);
    return {
      id: element.id || element.dataset.drive || element.dataset.lang || element.tagName,
      step: element.closest('.step')?.id ?? null,
      ring: ringShown && parseFloat(style.outlineWidth) >= 2 && !transparent ? 'visible' : 'none',
    };
  });

// Presses `key` until `target` has focus; every stop on the way must be a control of the
// active step or a window button, never something on a hidden step, and show its ring.
async function pressTo(page, target, key) {
  const active = await activeStep(page);
  for (let presses = 0; presses < 12; presses += 1) {
    await page.keyboard.press(key);
    const now = await focused(page);
    // Past the last control focus leaves the document (BODY) before it wraps around.
    if (now.id === 'BODY') continue;
    assert.ok(now.step === active || now.id === 'btnMinimize' || now.id === 'btnClose', `focus on ${now.id} in ${now.step}`);
    assert.equal(now.ring, 'visible', `no focus ring on ${now.id}`);
    if (now.id === target) return;
  }
  assert.fail(`${key} never reached ${target} on ${active}`);
}
const tabTo = (page, target) => pressTo(page, target, 'Tab');
const shiftTabTo = (page, target) => pressTo(page, target, 'Shift+Tab');

const driveChoice = (page) => page.$$eval('.drive-item', (els) => els.map((e) => e.getAttribute('aria-checked')));

for (const [lang, nextLabel] of [['en', 'Next'], ['zh', '下一步']]) {
  test(`the wizard can be completed from the keyboard alone in ${lang}`, async () => {
    const { page, pageErrors } = await openPage(session);
    await tabTo(page, 'btnGo');
    await page.keyboard.press('Enter');
    assert.equal(await activeStep(page), 'stepLanguage');
    // Focus follows the step, so the next Tab starts inside it.
    assert.equal((await focused(page)).id, 'stepLanguage');
    await page.clock.runFor(transitionMs);

    await tabTo(page, lang);
    await page.keyboard.press('Space');
    assert.equal(await page.getAttribute(`[data-lang="${lang}"]`, 'aria-pressed'), 'true');
    await tabTo(page, 'btnLangOk');
    await shiftTabTo(page, lang);
    await tabTo(page, 'btnLangOk');
    await page.keyboard.press('Enter');
    assert.equal(await activeStep(page), 'stepDisclaimer');
    await page.clock.runFor(countdownMs);

    await tabTo(page, 'btnStartInstall');
    await page.keyboard.press('Enter');
    assert.equal(await activeStep(page), 'stepLocation');
    assert.equal(await page.textContent('#btnNext'), nextLabel);
    await page.clock.runFor(transitionMs);

    await tabTo(page, 'D:');
    await page.keyboard.press('Space');
    assert.deepEqual(await driveChoice(page), ['false', 'true']);
    await shiftTabTo(page, 'C:');
    await page.keyboard.press('Enter');
    assert.deepEqual(await driveChoice(page), ['true', 'false']);
    // Arrows move the choice and the focus together, wrapping at either end.
    for (const [key, choice, at] of [
      ['ArrowDown', ['false', 'true'], 'D:'],
      ['ArrowRight', ['true', 'false'], 'C:'],
      ['ArrowUp', ['false', 'true'], 'D:'],
      ['ArrowLeft', ['true', 'false'], 'C:'],
    ]) {
      await page.keyboard.press(key);
      assert.deepEqual(await driveChoice(page), choice, key);
      assert.deepEqual(await focused(page), { id: at, step: 'stepLocation', ring: 'visible' }, key);
    }
    await tabTo(page, 'btnNext');
    await page.keyboard.press('Enter');
    assert.equal(await activeStep(page), 'stepProgress');
    await page.clock.runFor(50 * 80 + 600);
    assert.equal(await activeStep(page), 'stepComplete');
    assert.equal(await page.getAttribute('#progressWrap [role="progressbar"]', 'aria-valuenow'), '100');

    await tabTo(page, 'optDesktop');
    await page.keyboard.press('Space');
    await tabTo(page, 'optStartMenu');
    await page.keyboard.press('Enter');
    const options = () => page.$$eval('.shortcut-option', (els) => els.map((e) => [e.classList.contains('checked'), e.getAttribute('aria-checked')]));
    assert.deepEqual(await options(), [
      [false, 'false'],
      [false, 'false'],
    ]);
    await page.keyboard.press('Space');
    assert.deepEqual(await options(), [
      [false, 'false'],
      [true, 'true'],
    ]);
    await tabTo(page, 'btnLaunch');
    await page.keyboard.press('Enter');
    assert.deepEqual(pageErrors, []);
  });
}

test('a pointer click shows no focus ring', async () => {
  const { page } = await openPage(session);
  await page.click('#btnGo');
  await page.clock.runFor(transitionMs);
  await page.click('#stepLanguage [data-lang="zh"]');
  assert.equal((await focused(page)).ring, 'none');
});

test('inactive steps are inert and the live regions are marked', async () => {
  const { page, context } = await openPage(session);
  const inert = await page.$$eval('.step', (els) => els.map((e) => [e.id, e.inert]));
  assert.deepEqual(inert, [
    ['stepWelcome', false],
    ['stepLanguage', true],
    ['stepDisclaimer', true],
    ['stepLocation', true],
    ['stepProgress', true],
    ['stepComplete', true],
    // The uninstaller's steps never show in the installer.
    ['stepUninstallConfirm', true],
    ['stepUninstallProgress', true],
    ['stepUninstallDone', true],
  ]);
  assert.equal(await page.getAttribute('#installError', 'role'), 'alert');
  assert.equal(await page.getAttribute('#shortcutError', 'role'), 'status');
  // Chromium's own accessibility tree, as a screen reader gets it.
  const cdp = await context.newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const exposed = nodes.filter((node) => !node.ignored).map((node) => node.name?.value);
  assert.ok(exposed.includes('Welcome to Quenlark'));
  assert.ok(!exposed.includes('Choose Your Language'), 'a hidden step is exposed');
  assert.ok(!exposed.includes('Installation Complete'), 'a hidden step is exposed');
});
