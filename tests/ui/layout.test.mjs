// Geometry and look that the controller's tests cannot see: the frame strip, anchored
// footers, scrolling panels, disabled buttons, reduced motion, the disclaimer markup and the
// shipped fonts.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openPage, startSession } from './support/page_session.mjs';
import { activeStep, toDisclaimer, toLocation, transitionMs } from './support/wizard_walk.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

const box = (page, selector) => page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());
const hitAt = (page, x, y) =>
  page.evaluate(([px, py]) => {
    const element = document.elementFromPoint(px, py);
    return element.closest('button')?.id || element.className;
  }, [x, y]);
const documentOverflows = (page) =>
  page.evaluate(() => document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth);

function assertAnchored(footer, what) {
  assert.equal(Math.round(footer.right), 1100 - 40, `${what} right edge`);
  assert.equal(Math.round(footer.bottom), 800 - 40, `${what} bottom edge`);
}

describe('frame', () => {
  test('window buttons sit above the drag strip, which takes every other click in the top 40', async () => {
    const { page } = await openPage(session);
    const close = await box(page, '#btnClose');
    assert.deepEqual([close.right, close.top, close.width, close.height], [1100 - 12, 12, 28, 28]);
    assert.equal(await hitAt(page, close.x + 14, close.y + 14), 'btnClose');
    const minimize = await box(page, '#btnMinimize');
    assert.equal(close.left - minimize.right, 8);
    for (const [x, y] of [[550, 20], [5, 5], [1000, 39]]) assert.equal(await hitAt(page, x, y), 'drag-region');
    assert.equal(await page.$eval('.drag-region', (e) => getComputedStyle(e).getPropertyValue('-webkit-app-region')), 'drag');
  });
});

describe('steps', () => {
  test('footers stay anchored 40 from the bottom and right edges', async () => {
    const { page } = await openPage(session, {
      bridge: { get_available_drives: { resolve: [{ letter: 'C:', label: 'Local Disk', free_bytes: 2 ** 36 }] } },
    });
    await toDisclaimer(page);
    assertAnchored(await box(page, '#stepDisclaimer .install-btn-wrap'), 'disclaimer footer');
    await page.clock.runFor(3000);
    await page.click('#btnStartInstall');
    await page.clock.runFor(transitionMs);
    assertAnchored(await box(page, '#stepLocation .step-footer'), 'location footer');
  });

  test('the disclaimer scrolls inside a panel of at most 680 by 400 in both languages', async () => {
    for (const lang of ['en', 'zh']) {
      const { page } = await openPage(session);
      await toDisclaimer(page, lang);
      const panel = await page.$eval('#disclaimerBody', (e) => ({
        ...e.getBoundingClientRect().toJSON(),
        scrolls: e.scrollHeight > e.clientHeight,
        overflowY: getComputedStyle(e).overflowY,
      }));
      assert.ok(panel.width <= 680 && panel.height <= 400, `${lang}: ${panel.width} x ${panel.height}`);
      assert.equal(panel.overflowY, 'auto');
      const footer = await box(page, '#stepDisclaimer .install-btn-wrap');
      assert.ok(panel.bottom <= footer.top, `${lang}: panel runs into the footer`);
      assert.equal(await documentOverflows(page), false);
    }
  });

  test('a long drive list scrolls inside its own area and the window never overflows', async () => {
    const drives = Array.from({ length: 24 }, (_, i) => ({ letter: `${String.fromCharCode(67 + i)}:`, label: 'Local Disk', free_bytes: 2 ** 35 }));
    const { page } = await openPage(session, { bridge: { get_available_drives: { resolve: drives } } });
    await toLocation(page);
    await page.waitForFunction(() => document.querySelectorAll('.drive-item').length === 24);
    await page.click('.drive-item[data-drive="Z:"]');
    const list = await page.$eval('#driveList', (e) => ({ ...e.getBoundingClientRect().toJSON(), scrolls: e.scrollHeight > e.clientHeight }));
    assert.equal(list.scrolls, true);
    const title = await box(page, '#locationTitleEn');
    const hint = await box(page, '#installPathHint');
    const footer = await box(page, '#stepLocation .step-footer');
    assert.ok(title.top >= 40, 'title under the drag strip');
    assert.ok(list.bottom <= hint.top && hint.bottom <= footer.top, 'list, hint and footer overlap');
    assertAnchored(footer, 'location footer');
    assert.equal(await page.locator('#installPathHint').innerText(), 'Install path: Z:\\Quenlark');
    assert.equal(await documentOverflows(page), false);
  });

  test('a disabled white capsule shows at 40 % opacity without growing on hover', async () => {
    const { page } = await openPage(session, { bridge: { get_available_drives: { resolve: [] } } });
    await toLocation(page);
    await page.hover('#btnNext', { force: true });
    const style = await page.$eval('#btnNext', (e) => [getComputedStyle(e).opacity, getComputedStyle(e).transform, getComputedStyle(e).cursor]);
    assert.deepEqual(style, ['0.4', 'none', 'not-allowed']);
  });

  test('transitions take 0.5 s, or no time with reduced motion', async () => {
    for (const [reducedMotion, expected] of [
      ['no-preference', '0.5s, 0.5s'],
      ['reduce', '0s'],
    ]) {
      const { page } = await openPage(session, { reducedMotion });
      const duration = await page.$eval('#stepLanguage', (e) => getComputedStyle(e).transitionDuration);
      assert.equal(duration, expected, reducedMotion);
    }
  });

  test('a fading step cannot be clicked', async () => {
    const { page } = await openPage(session, { reducedMotion: 'no-preference' });
    await page.click('#btnGo');
    const goBox = await box(page, '#btnGo');
    assert.notEqual(await hitAt(page, goBox.x + goBox.width / 2, goBox.y + goBox.height / 2), 'btnGo');
    assert.equal(await activeStep(page), 'stepLanguage');
  });
});

describe('texts', () => {
  const clauseTitles = {
    en: ['1. User Responsibility.', '2. No Warranty.', '3. Limitation of Liability.', '4. Third-Party Components.', '5. Compliance.'],
    zh: ['1. 用户责任。', '2. 无担保。', '3. 责任限制。', '4. 第三方组件。', '5. 合规性。'],
  };
  for (const lang of ['en', 'zh']) {
    test(`the ${lang} disclaimer renders as eight paragraphs with bold heading and clause titles`, async () => {
      const { page } = await openPage(session);
      await toDisclaimer(page, lang);
      const paragraphs = await page.$$eval('#disclaimerBody > p', (els) =>
        els.map((p) => ({ text: p.textContent, bold: [...p.querySelectorAll('strong')].map((s) => s.textContent), first: p.firstChild.nodeName })),
      );
      assert.equal(paragraphs.length, 8);
      assert.deepEqual(paragraphs[0].bold, [paragraphs[0].text]);
      const clauses = paragraphs.slice(2, 7);
      assert.deepEqual(clauses.map(({ first, bold }) => [first, bold]), clauseTitles[lang].map((title) => ['STRONG', [title]]));
      const separator = lang === 'en' ? ' ' : '';
      for (const { text, bold } of clauses) assert.ok(text.startsWith(bold[0] + separator) && text.length > bold[0].length + 20, text);
      assert.ok(!paragraphs[7].text.includes('3'), 'closing sentence');
      assert.ok(paragraphs[7].text.includes(lang === 'en' ? '"Start Install"' : '"开始安装"'), paragraphs[7].text);
    });
  }
});

describe('fonts', () => {
  // Chromium reports the faces that actually drew a node's text; the shipped ones are custom.
  async function facesOf(context, page, selector) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument');
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    const family = (name) => ['Space Grotesk', 'Noto Sans CJK SC'].find((known) => name.startsWith(known)) ?? name;
    return fonts.map(({ familyName, isCustomFont }) => `${family(familyName)}${isCustomFont ? '' : ' (system)'}`).sort();
  }

  test('Latin and Chinese text is drawn with the shipped faces, never the system fonts', async () => {
    const { page, context } = await openPage(session);
    await toDisclaimer(page, 'zh');
    await page.evaluate(() => document.fonts.ready);
    const faces = {};
    for (const selector of ['#disclaimerTitleEn', '#disclaimerTitleCn', '#disclaimerBody', '#btnDisclaimerBack']) {
      faces[selector] = await facesOf(context, page, selector);
    }
    assert.deepEqual(faces, {
      '#disclaimerTitleEn': ['Space Grotesk'],
      '#disclaimerTitleCn': ['Noto Sans CJK SC'],
      '#disclaimerBody': ['Noto Sans CJK SC', 'Space Grotesk'],
      '#btnDisclaimerBack': ['Noto Sans CJK SC'],
    });
    const loaded = await page.evaluate(() =>
      [...document.fonts].filter((f) => f.status === 'loaded').map((f) => `${f.family.replace(/"/g, '')} ${f.weight}`).sort(),
    );
    assert.ok(loaded.includes('Noto Sans SC 400') && loaded.includes('Noto Sans SC 700'), loaded.join(', '));
  });
});
