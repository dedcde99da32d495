// The page with a bridge injected before it loads, so it runs its real paths: drives from the
// bridge, progress events, install results, shortcuts, launch and the window operations.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openPage, startSession } from './support/page_session.mjs';
import { activeStep, consoleLines, text, toLocation, toProgress, transitionMs } from './support/wizard_walk.mjs';

const twoDrives = [
  { letter: 'C:', label: 'System', free_bytes: 500 * 2 ** 30 },
  { letter: 'D:', label: 'Data', free_bytes: 2 * 2 ** 40 },
];
const installed = { success: true, install_path: 'D:\\Quenlark', error: null };

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

const calls = (page) => page.evaluate(() => window.__fakeBridge.calls);
const callNames = async (page) => (await calls(page)).map(({ name }) => name);
const emit = (page, payload) => page.evaluate((p) => window.__fakeBridge.emit('install-progress', p), payload);
const waitHeld = (page, name) => page.waitForFunction((n) => window.__fakeBridge.isHeld(n), name);
const waitCards = (page, count) => page.waitForFunction((n) => document.querySelectorAll('.drive-item').length === n, count);
async function settle(page, name, outcome) {
  await waitHeld(page, name);
  await page.evaluate(([n, o]) => window.__fakeBridge.settle(n, o), [name, outcome]);
}
const progressListeners = (page) => page.evaluate(() => window.__fakeBridge.listenerCount('install-progress'));
const shown = (page, selector) => page.$eval(selector, (e) => getComputedStyle(e).display !== 'none');

async function progressView(page) {
  return {
    fill: await page.$eval('#progressFill', (e) => e.style.width),
    percent: await text(page, '#progressPercent'),
    status: await text(page, '#progressText'),
    valueNow: await page.getAttribute('#progressWrap [role="progressbar"]', 'aria-valuenow'),
  };
}

// Reaches the completion step through a successful run.
async function toComplete(page, lang = 'en') {
  await toProgress(page, { lang, drive: 'D:' });
  await page.waitForFunction(() => document.getElementById('progressPercent').textContent === '100%');
  await page.clock.runFor(600);
  assert.equal(await activeStep(page), 'stepComplete');
}

describe('drive list from the bridge', () => {
  test('free space is formatted by size, rounding halves up', async () => {
    const sizes = [
      [0, '0 KB'],
      [512, '1 KB'],
      [1048575, '1024 KB'],
      [1048576, '1 MB'],
      [1.5 * 2 ** 20, '2 MB'],
      [1073741823, '1024 MB'],
      [1073741824, '1.0 GB'],
      [999999999999, '931.3 GB'],
      [1099511627775, '1024.0 GB'],
      [1099511627776, '1.0 TB'],
    ];
    const drives = sizes.map(([bytes], i) => ({ letter: `${String.fromCharCode(67 + i)}:`, label: 'Local Disk', free_bytes: bytes }));
    const { page } = await openPage(session, { bridge: { get_available_drives: { resolve: drives } } });
    await toLocation(page);
    await waitCards(page, sizes.length);
    const free = await page.$$eval('.drive-free', (els) => els.map((e) => e.textContent));
    assert.deepEqual(free, sizes.map(([, shownText]) => `${shownText} free`));
  });

  test('cards come in the order received, with markup in a label shown literally', async () => {
    const label = '<img src=x onerror="window.__injected=1"><b>USB</b> & "more"';
    const { page } = await openPage(session, {
      bridge: { get_available_drives: { resolve: [twoDrives[1], { letter: 'E:', label, free_bytes: 2 ** 30 }] } },
    });
    await toLocation(page);
    await waitCards(page, 2);
    const cards = await page.$$eval('.drive-item', (els) => els.map((e) => [e.dataset.drive, e.querySelector('.drive-label').textContent]));
    assert.deepEqual(cards, [
      ['D:', 'Data'],
      ['E:', label],
    ]);
    assert.equal(await page.locator('.drive-label img, .drive-label b').count(), 0);
    assert.equal(await page.evaluate(() => window.__injected), undefined);
    assert.deepEqual(await callNames(page), ['get_available_drives']);
  });

  for (const [what, plan] of [
    ['a rejection', { reject: 'drive enumeration exploded' }],
    ['a result that is not a list', { resolve: { letter: 'C:' } }],
  ]) {
    test(`${what} leaves an empty list, Next disabled and Back working`, async () => {
      const { page, logs } = await openPage(session, { bridge: { get_available_drives: plan } });
      await toLocation(page);
      await page.waitForFunction(() => window.__fakeBridge.calls.length === 1);
      await page.clock.runFor(10);
      assert.equal(await page.locator('.drive-item').count(), 0);
      assert.equal(await page.locator('#btnNext').isDisabled(), true);
      assert.ok(consoleLines(logs).some((line) => line.startsWith('Failed to get drives:')), consoleLines(logs).join('\n'));
      await page.click('#btnLocationBack');
      assert.equal(await activeStep(page), 'stepDisclaimer');
    });
  }
});

describe('installation run', () => {
  test('progress events drive the bar; success reaches step 6 after 600 ms', async () => {
    const { page } = await openPage(session, {
      bridge: { get_available_drives: { resolve: twoDrives }, install_app: 'hold' },
    });
    await toProgress(page, { drive: 'D:' });
    await waitHeld(page, 'install_app');
    // Registered, and the registration awaited, before the command was invoked.
    assert.deepEqual(await callNames(page), ['get_available_drives', 'install_app']);
    assert.equal(await progressListeners(page), 1);
    assert.deepEqual((await calls(page))[1].args, { driveLetter: 'D:', language: 'en' });
    assert.deepEqual(await progressView(page), { fill: '0%', percent: '0%', status: 'Downloading...', valueNow: '0' });

    const seen = [];
    for (const payload of [42, 100, 99]) {
      await emit(page, payload);
      seen.push(await progressView(page));
    }
    assert.deepEqual(seen, [
      { fill: '42%', percent: '42%', status: 'Downloading...', valueNow: '42' },
      { fill: '100%', percent: '100%', status: 'Extracting files...', valueNow: '100' },
      { fill: '99%', percent: '99%', status: 'Downloading...', valueNow: '99' },
    ]);

    await settle(page, 'install_app', { resolve: installed });
    await page.waitForFunction(() => document.getElementById('progressPercent').textContent === '100%');
    assert.equal(await progressListeners(page), 0);
    assert.equal(await text(page, '#progressText'), 'Downloading...');
    await page.clock.runFor(599);
    assert.equal(await activeStep(page), 'stepProgress');
    await page.clock.runFor(1);
    assert.equal(await activeStep(page), 'stepComplete');
  });

  test('a run without progress events shows 0% until success jumps it to 100%', async () => {
    const { page } = await openPage(session, { bridge: { get_available_drives: { resolve: twoDrives }, install_app: 'hold' } });
    await toProgress(page, { drive: 'C:' });
    await page.clock.runFor(5000);
    assert.equal(await text(page, '#progressPercent'), '0%');
    await settle(page, 'install_app', { resolve: installed });
    await page.waitForFunction(() => document.getElementById('progressFill').style.width === '100%');
    assert.equal(await text(page, '#progressPercent'), '100%');
  });

  const failures = [
    {
      name: 'success false without error',
      lang: 'en',
      outcome: { resolve: { success: false, install_path: '', error: null } },
      sentence: 'Installation failed. Please check your network and try again.',
      retry: 'Retry',
      console: 'Install error: Unknown error',
    },
    {
      name: 'a failed download',
      lang: 'zh',
      outcome: { resolve: { success: false, install_path: '', error: 'Download failed from all sources' } },
      sentence: '安装失败，请检查网络后重试。',
      retry: '重试',
      console: 'Install error: Download failed from all sources',
    },
    {
      // A write that fails mid-download is not the up-front space check.
      name: 'a failed write',
      lang: 'en',
      outcome: { resolve: { success: false, install_path: '', error: 'Write error: disk may be full' } },
      sentence: 'Installation failed. Please check your network and try again.',
      retry: 'Retry',
      console: 'Install error: Write error: disk may be full',
    },
    {
      name: 'a rejection',
      lang: 'en',
      outcome: { reject: 'Failed to open zip: not a zip archive' },
      sentence: 'Installation failed. Please check your network and try again.',
      retry: 'Retry',
      console: 'Install error: Failed to open zip: not a zip archive',
    },
  ];
  for (const failure of failures) {
    test(`${failure.name} (${failure.lang}) shows the fixed sentence and Retry; the cause only in the console`, async () => {
      const { page, logs } = await openPage(session, { bridge: { get_available_drives: { resolve: twoDrives }, install_app: 'hold' } });
      await toProgress(page, { lang: failure.lang, drive: 'D:' });
      await waitHeld(page, 'install_app');
      await emit(page, 42);
      await settle(page, 'install_app', failure.outcome);
      await page.waitForFunction(() => document.getElementById('installError').style.display === 'flex');
      assert.equal(await shown(page, '#progressWrap'), false);
      assert.equal(await text(page, '#installErrorText'), failure.sentence);
      assert.equal(await text(page, '#btnRetry'), failure.retry);
      assert.equal(await shown(page, '#btnErrorBack'), false);
      assert.ok(consoleLines(logs).includes(failure.console), consoleLines(logs).join('\n'));
      const cause = failure.console.slice('Install error: '.length);
      assert.ok(!(await page.locator('body').innerText()).includes(cause));
      assert.equal(await progressListeners(page), 0);
      await page.clock.runFor(2000);
      assert.equal(await activeStep(page), 'stepProgress');

      // Retry runs again with the same drive and language, from a reset bar.
      await page.click('#btnRetry');
      assert.equal(await shown(page, '#installError'), false);
      assert.equal(await shown(page, '#progressWrap'), true);
      const view = await progressView(page);
      assert.deepEqual([view.fill, view.percent], ['0%', '0%']);
      assert.equal(view.status, failure.lang === 'zh' ? '正在下载...' : 'Downloading...');
      await waitHeld(page, 'install_app');
      const installs = (await calls(page)).filter(({ name }) => name === 'install_app');
      assert.deepEqual(installs.map(({ args }) => args), [
        { driveLetter: 'D:', language: failure.lang },
        { driveLetter: 'D:', language: failure.lang },
      ]);
      await settle(page, 'install_app', { resolve: installed });
      await page.waitForFunction(() => document.getElementById('progressPercent').textContent === '100%');
      await page.clock.runFor(600);
      assert.equal(await activeStep(page), 'stepComplete');
    });
  }
});

describe('a drive without room', () => {
  const noSpace = (cause) => ({ resolve: { success: false, install_path: '', error: `Not enough disk space: ${cause}` } });
  const errorView = async (page) => ({
    sentence: await text(page, '#installErrorText'),
    back: (await shown(page, '#btnErrorBack')) && (await text(page, '#btnErrorBack')),
    retry: (await shown(page, '#btnRetry')) && (await text(page, '#btnRetry')),
  });
  async function failForSpace(page, lang, cause) {
    await toProgress(page, { lang, drive: 'D:' });
    await settle(page, 'install_app', noSpace(cause));
    await page.waitForFunction(() => document.getElementById('installError').style.display === 'flex');
  }

  test('in English: its own sentence, Back and Retry; Back returns to a freshly read drive list', async () => {
    const { page, logs } = await openPage(session, { bridge: { get_available_drives: { resolve: twoDrives }, install_app: 'hold' } });
    await failForSpace(page, 'en', '64.0 MB free, need at least 100 MB');
    assert.deepEqual(await errorView(page), {
      sentence: 'Not enough free space on this drive. Free some space, or choose another drive.',
      back: 'Back',
      retry: 'Retry',
    });
    assert.ok(consoleLines(logs).includes('Install error: Not enough disk space: 64.0 MB free, need at least 100 MB'));
    assert.ok(!(await page.locator('body').innerText()).includes('64.0 MB'));

    // The list on return is what the bridge says now, with no card chosen.
    const nowThree = [...twoDrives, { letter: 'E:', label: 'Stick', free_bytes: 8 * 2 ** 30 }];
    await page.evaluate((drives) => (window.__fakeBridge.plans.get_available_drives = { resolve: drives }), nowThree);
    await page.click('#btnErrorBack');
    await page.clock.runFor(transitionMs);
    assert.equal(await activeStep(page), 'stepLocation');
    await waitCards(page, 3);
    assert.deepEqual(await callNames(page), ['get_available_drives', 'install_app', 'get_available_drives']);
    assert.equal(await page.locator('.drive-item.selected').count(), 0);
    assert.equal(await page.locator('#btnNext').isDisabled(), true);
    assert.equal(await text(page, '#installPathHint'), '');

    await page.click('.drive-item[data-drive="E:"]');
    await page.click('#btnNext');
    await page.clock.runFor(transitionMs);
    assert.equal(await shown(page, '#installError'), false);
    await waitHeld(page, 'install_app');
    const installs = (await calls(page)).filter(({ name }) => name === 'install_app');
    assert.deepEqual(installs.map(({ args }) => args.driveLetter), ['D:', 'E:']);
  });

  test('in Chinese, for a disk that filled while writing: its own sentence; Retry reruns on the same drive, and a later network failure hides Back', async () => {
    const { page, logs } = await openPage(session, { bridge: { get_available_drives: { resolve: twoDrives }, install_app: 'hold' } });
    await failForSpace(page, 'zh', 'No space left on device');
    assert.deepEqual(await errorView(page), {
      sentence: '此驱动器的可用空间不足。请释放一些空间，或选择其他驱动器。',
      back: '上一步',
      retry: '重试',
    });
    assert.ok(consoleLines(logs).includes('Install error: Not enough disk space: No space left on device'));

    await page.click('#btnRetry');
    assert.equal(await shown(page, '#installError'), false);
    assert.equal(await activeStep(page), 'stepProgress');
    await settle(page, 'install_app', { resolve: { success: false, install_path: '', error: 'Download failed from all sources' } });
    await page.waitForFunction(() => document.getElementById('installError').style.display === 'flex');
    assert.deepEqual(await errorView(page), { sentence: '安装失败，请检查网络后重试。', back: false, retry: '重试' });
    const installs = (await calls(page)).filter(({ name }) => name === 'install_app');
    assert.deepEqual(installs.map(({ args }) => args), [
      { driveLetter: 'D:', language: 'zh' },
      { driveLetter: 'D:', language: 'zh' },
    ]);
  });
});

describe('completion step', () => {
  const bridgeFor = (plans) => ({
    get_available_drives: { resolve: twoDrives },
    install_app: { resolve: installed },
    create_shortcuts: { resolve: null },
    launch_app: { resolve: null },
    'window|close': { resolve: null },
    ...plans,
  });
  const launchCalls = async (page) => (await calls(page)).filter(({ name }) => !['get_available_drives', 'install_app'].includes(name));

  test('both options unchecked: shortcuts with both flags false, then launch, then the window closes', async () => {
    const { page } = await openPage(session, { bridge: bridgeFor({}) });
    await toComplete(page);
    await page.click('#optDesktop');
    await page.click('#optStartMenu');
    assert.deepEqual(await page.$$eval('.shortcut-option', (els) => els.map((e) => [e.className, e.getAttribute('aria-checked')])), [
      ['shortcut-option', 'false'],
      ['shortcut-option', 'false'],
    ]);
    await page.click('#btnLaunch');
    await page.waitForFunction(() => window.__fakeBridge.calls.some(({ name }) => name === 'window|close'));
    assert.deepEqual(await launchCalls(page), [
      { name: 'create_shortcuts', args: { installPath: 'D:\\Quenlark', createDesktop: false, createStartMenu: false } },
      { name: 'launch_app', args: { installPath: 'D:\\Quenlark' } },
      { name: 'window|close', args: {} },
    ]);
  });

  for (const [lang, message] of [
    ['en', 'Shortcut creation failed: Failed to create shortcut: access denied'],
    ['zh', '快捷方式创建失败：Failed to create shortcut: access denied'],
  ]) {
    test(`a rejected create_shortcuts (${lang}) shows its message and the launch goes ahead`, async () => {
      const { page, logs } = await openPage(session, {
        bridge: bridgeFor({ create_shortcuts: { reject: 'Failed to create shortcut: access denied' } }),
      });
      await toComplete(page, lang);
      await page.click('#btnLaunch');
      await page.waitForFunction(() => window.__fakeBridge.calls.some(({ name }) => name === 'window|close'));
      assert.equal(await text(page, '#shortcutError'), message);
      assert.equal(await shown(page, '#shortcutError'), true);
      assert.deepEqual((await launchCalls(page)).map(({ name, args }) => [name, args.createDesktop]), [
        ['create_shortcuts', true],
        ['launch_app', undefined],
        ['window|close', undefined],
      ]);
      assert.ok(consoleLines(logs).includes('Shortcut creation failed: Failed to create shortcut: access denied'));
    });
  }

  test('a failed launch keeps step 6 and the button usable; a second press repeats the calls', async () => {
    const { page, logs } = await openPage(session, { bridge: bridgeFor({ launch_app: { reject: 'Failed to launch: no such file' } }) });
    await toComplete(page);
    await page.click('#btnLaunch');
    await page.waitForFunction(() => window.__fakeBridge.calls.filter(({ name }) => name === 'launch_app').length === 1);
    await page.clock.runFor(100);
    assert.ok(consoleLines(logs).includes('Launch failed: Failed to launch: no such file'));
    assert.equal(await shown(page, '#shortcutError'), false);
    await page.click('#btnLaunch');
    await page.waitForFunction(() => window.__fakeBridge.calls.filter(({ name }) => name === 'launch_app').length === 2);
    assert.deepEqual((await launchCalls(page)).map(({ name }) => name), ['create_shortcuts', 'launch_app', 'create_shortcuts', 'launch_app']);
    assert.equal(await activeStep(page), 'stepComplete');
  });

  test('a rejected window close is logged and leaves the window on step 6', async () => {
    const { page, logs } = await openPage(session, { bridge: bridgeFor({ 'window|close': { reject: 'close refused' } }) });
    await toComplete(page);
    await page.click('#btnLaunch');
    await page.waitForFunction(() => window.__fakeBridge.calls.some(({ name }) => name === 'window|close'));
    await page.clock.runFor(100);
    assert.ok(consoleLines(logs).includes('Launch failed: close refused'));
    assert.equal(await activeStep(page), 'stepComplete');
  });

  test('clicks on the final button while its calls run are ignored', async () => {
    const { page } = await openPage(session, { bridge: bridgeFor({ create_shortcuts: 'hold' }) });
    await toComplete(page);
    await page.click('#btnLaunch');
    await page.click('#btnLaunch');
    await page.click('#btnLaunch');
    await settle(page, 'create_shortcuts', { resolve: null });
    await page.waitForFunction(() => window.__fakeBridge.calls.some(({ name }) => name === 'window|close'));
    assert.deepEqual((await launchCalls(page)).map(({ name }) => name), ['create_shortcuts', 'launch_app', 'window|close']);
  });
});

describe('window buttons', () => {
  test('minimise and close go to the current window at any step', async () => {
    const { page } = await openPage(session, { bridge: { 'window|minimize': { resolve: null }, 'window|close': { resolve: null } } });
    await page.click('#btnMinimize');
    await page.click('#btnGo');
    await page.clock.runFor(transitionMs);
    await page.click('#btnClose');
    await page.waitForFunction(() => window.__fakeBridge.calls.length === 2);
    assert.deepEqual(await calls(page), [
      { name: 'window|minimize', args: {} },
      { name: 'window|close', args: {} },
    ]);
  });
});
