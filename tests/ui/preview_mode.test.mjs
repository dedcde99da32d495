// The page opened in an ordinary browser: no bridge, sample drives, simulated run.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openPage, startSession } from './support/page_session.mjs';
import {
  activeStep,
  consoleLines,
  countdownMs,
  text,
  toDisclaimer,
  toLanguage,
  toLocation,
  transitionMs,
} from './support/wizard_walk.mjs';

const primaryHost = process.env.QUENLARK_PRIMARY_HOST || 'download.quenlark.example';
const mirrorHost = process.env.QUENLARK_MIRROR_HOST || 'mirror.quenlark.example';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

describe('preview mode', () => {
  test('walks all six steps, each alone active and the others inert', async () => {
    const { page, pageErrors } = await openPage(session);
    const stepState = () =>
      page.evaluate(() => [...document.querySelectorAll('.step')].map((s) => [s.id, s.classList.contains('active'), s.inert]));
    const expectOnly = async (id) => {
      for (const [stepId, active, inert] of await stepState()) {
        assert.equal(active, stepId === id, `${stepId} active`);
        assert.equal(inert, stepId !== id, `${stepId} inert`);
      }
    };

    await expectOnly('stepWelcome');
    await toLanguage(page);
    await expectOnly('stepLanguage');
    await page.click('#btnLangOk');
    await page.clock.runFor(transitionMs);
    await expectOnly('stepDisclaimer');
    await page.clock.runFor(countdownMs - transitionMs);
    await page.click('#btnStartInstall');
    await page.clock.runFor(transitionMs);
    await expectOnly('stepLocation');
    await page.click('.drive-item[data-drive="C:"]');
    await page.click('#btnNext');
    await expectOnly('stepProgress');
    // A simulated run lasts at most 50 ticks of 80 ms, then waits 600 ms.
    await page.clock.runFor(50 * 80);
    assert.equal(await text(page, '#progressPercent'), '100%');
    await page.clock.runFor(600);
    await expectOnly('stepComplete');
    assert.deepEqual(pageErrors, []);
  });

  test('the countdown reads 3, 2, 1 and enables Start Install 3.35 s after OK', async () => {
    const { page } = await openPage(session);
    await toLanguage(page);
    await page.click('#btnLangOk');
    const button = page.locator('#btnStartInstall');
    const seen = [];
    for (const wait of [0, 1000, 1000, 1000, 349, 1]) {
      await page.clock.runFor(wait);
      seen.push([await text(page, '#btnStartInstallText'), await button.isDisabled(), await button.getAttribute('class')]);
    }
    assert.deepEqual(seen, [
      ['3', true, 'capsule capsule-white install-btn counting'],
      ['2', true, 'capsule capsule-white install-btn counting'],
      ['1', true, 'capsule capsule-white install-btn counting'],
      ['1', true, 'capsule capsule-white install-btn transitioning'],
      ['1', true, 'capsule capsule-white install-btn transitioning'],
      ['Start Install', false, 'capsule capsule-white install-btn ready'],
    ]);
    // The page's own record, which the end-to-end walk checks instead of timing its looks.
    const moments = await page.evaluate(() => globalThis.quenlarkPageRecord.moments);
    assert.equal(moments['btnStartInstall usable'] - moments['stepDisclaimer shown'], 3350);
  });

  test('Back and OK again restart the countdown from 3', async () => {
    const { page } = await openPage(session);
    await toDisclaimer(page);
    await page.clock.runFor(2000 - transitionMs);
    assert.equal(await text(page, '#btnStartInstallText'), '1');
    await page.click('#btnDisclaimerBack');
    await page.clock.runFor(transitionMs + 5000);
    // The stopped countdown keeps its digit and never enables the button.
    assert.equal(await text(page, '#btnStartInstallText'), '1');
    assert.equal(await page.locator('#btnStartInstall').isDisabled(), true);
    await page.click('#btnLangOk');
    assert.equal(await text(page, '#btnStartInstallText'), '3');
    await page.clock.runFor(countdownMs);
    assert.equal(await page.locator('#btnStartInstall').isEnabled(), true);
  });

  test('a transition asked for within 500 ms is dropped with all its effects; later it works', async () => {
    const { page } = await openPage(session);
    await page.click('#btnGo');
    await page.clock.runFor(200);
    await page.click('#stepLanguage [data-lang="zh"]');
    await page.click('#btnLangOk');
    assert.equal(await activeStep(page), 'stepLanguage');
    // Neither the language was committed nor a countdown started behind the language step.
    assert.equal(await text(page, '#btnNext'), 'Next');
    await page.clock.runFor(5000);
    assert.equal(await page.locator('#btnStartInstall').isDisabled(), true);

    await page.click('#btnLangOk');
    assert.equal(await activeStep(page), 'stepDisclaimer');
    assert.equal(await text(page, '#btnNext'), '下一步');
  });

  test('a capsule clicked and left by Back shows the pending language while texts keep the committed one', async () => {
    const { page } = await openPage(session);
    await toDisclaimer(page, 'en');
    await page.click('#btnDisclaimerBack');
    await page.clock.runFor(transitionMs);
    await page.click('#stepLanguage [data-lang="zh"]');
    await page.clock.runFor(1000);
    const marked = await page.$$eval('#stepLanguage .capsule-outline.active', (els) => els.map((e) => e.dataset.lang));
    assert.deepEqual(marked, ['zh']);
    assert.equal(await text(page, '#btnDisclaimerBack'), 'Back');
  });

  test('sample drives, the path hint, and Back from the location step', async () => {
    const { page } = await openPage(session);
    await toLocation(page);
    const cards = await page.$$eval('.drive-item', (els) =>
      els.map((e) => [e.dataset.drive, ...['.drive-letter', '.drive-label', '.drive-free'].map((s) => e.querySelector(s).textContent)]),
    );
    assert.deepEqual(cards, [
      ['C:', 'C:\\Quenlark', 'Local Disk', '931.3 GB free'],
      ['D:', 'D:\\Quenlark', 'Local Disk', '931.3 GB free'],
    ]);
    assert.equal(await page.locator('#btnNext').isDisabled(), true);
    await page.click('.drive-item[data-drive="D:"]');
    assert.equal(await text(page, '#installPathHint'), 'Install path: D:\\Quenlark');
    assert.equal(await text(page, '#installPathHint span'), 'D:\\Quenlark');
    assert.equal(await page.locator('#btnNext').isEnabled(), true);

    await page.click('#btnLocationBack');
    assert.equal(await activeStep(page), 'stepDisclaimer');
    assert.equal(await page.locator('#installPathHint').innerHTML(), '');
    assert.equal(await page.locator('#btnNext').isDisabled(), true);
    assert.equal(await text(page, '#btnStartInstallText'), '3');
    await page.clock.runFor(countdownMs);
    await page.click('#btnStartInstall');
    assert.equal(await page.locator('.drive-item').count(), 2);
    assert.equal(await page.locator('.drive-item.selected').count(), 0);
  });

  const languages = [
    {
      lang: 'en',
      host: primaryHost,
      labels: { '#btnNext': 'Next', '#btnLocationBack': 'Back', '#locationTitleEn': 'Choose Install Location', '#locationTitleCn': '选择安装位置' },
      free: '931.3 GB free',
      hint: 'Install path: C:\\Quenlark',
      downloading: 'Downloading...',
      launch: 'Get Started',
    },
    {
      lang: 'zh',
      host: mirrorHost,
      labels: { '#btnNext': '下一步', '#btnLocationBack': '上一步', '#locationTitleEn': 'Choose Install Location', '#locationTitleCn': '选择安装位置' },
      free: '931.3 GB 可用',
      hint: '安装路径: C:\\Quenlark',
      downloading: '正在下载...',
      launch: '开始使用',
    },
  ];
  for (const expected of languages) {
    test(`committed language ${expected.lang}: texts, the simulated run and a launch that does nothing`, async () => {
      const { page, logs, pageErrors } = await openPage(session);
      await toLocation(page, expected.lang);
      for (const [selector, label] of Object.entries(expected.labels)) assert.equal(await text(page, selector), label);
      assert.equal(await text(page, '.drive-item[data-drive="C:"] .drive-free'), expected.free);
      await page.click('.drive-item[data-drive="C:"]');
      assert.equal(await text(page, '#installPathHint'), expected.hint);
      await page.click('#btnNext');
      assert.equal(await text(page, '#progressText'), expected.downloading);
      assert.ok(consoleLines(logs).includes(`[Quenlark Installer] Language: ${expected.lang}`));
      assert.ok(consoleLines(logs).includes(`[Quenlark Installer] Main download URL: https://${expected.host}/quenlark-desktop.zip`));

      await page.clock.runFor(50 * 80 + 600);
      assert.equal(await activeStep(page), 'stepComplete');
      assert.equal(await text(page, '#progressText'), expected.downloading);
      assert.equal(await text(page, '#btnLaunch'), expected.launch);
      const linesBefore = logs.length;
      await page.click('#btnLaunch');
      await page.click('#btnMinimize');
      await page.click('#btnClose');
      await page.clock.runFor(1000);
      assert.equal(await activeStep(page), 'stepComplete');
      assert.deepEqual(logs.slice(linesBefore), []);
      assert.deepEqual(pageErrors, []);
    });
  }

  // Drawn in software every frame of the glide is composited on the CPU, for as long as the
  // download lasts.
  for (const [renderer, glide] of [
    [null, '0s'],
    ['ANGLE (NVIDIA GeForce GTX 1650)', '0.3s'],
  ]) {
    test(`with the background drawn by ${renderer ?? 'Chromium in software'} the bar's transition lasts ${glide}`, async () => {
      const { page } = await openPage(session, { clock: false, background: true, reducedMotion: 'no-preference', renderer });
      await page.waitForFunction(() => document.querySelector('#plasmaBg canvas'));
      assert.equal(await page.$eval('#progressFill', (e) => getComputedStyle(e).transitionDuration), glide);
    });
  }

  test('the simulated run moves the bar in steps of 2 to 5 percent', async () => {
    const { page } = await openPage(session);
    await toLocation(page);
    await page.click('.drive-item[data-drive="C:"]');
    await page.click('#btnNext');
    const widths = [];
    for (let tick = 0; tick < 5; tick += 1) {
      await page.clock.runFor(80);
      widths.push(parseFloat(await page.$eval('#progressFill', (e) => e.style.width)));
    }
    widths.reduce((previous, width) => {
      assert.ok(width - previous >= 2 && width - previous < 5, `step from ${previous} to ${width}`);
      return width;
    }, 0);
    assert.equal(await text(page, '#progressPercent'), `${Math.round(widths.at(-1))}%`);
  });
});
