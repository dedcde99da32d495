// A high-contrast theme (forced colours, emulated): the background steps aside, every text,
// icon and control edge keeps its contrast in the theme's colours, and each step is kept as a
// screenshot (artifacts/forced-colors/).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { artifactPath, openPage, startSession } from './support/page_session.mjs';
import { measureStep } from './support/legibility.mjs';
import { tourBridge, tourSteps } from './support/step_tour.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

const figure = ({ name, kind, ratio, needed }) => `${name} (${kind}) ${ratio.toFixed(2)} of ${needed}`;

for (const lang of ['en', 'zh']) {
  test(`every step in ${lang} stays readable in a high-contrast theme`, { timeout: 120_000 }, async () => {
    const { page } = await openPage(session, { bridge: tourBridge, background: true });
    await page.emulateMedia({ forcedColors: 'active' });
    const failures = [];
    await tourSteps(page, lang, async (step) => {
      await page.mouse.move(0, 799);
      assert.equal(await page.$eval('#plasmaBg', (e) => getComputedStyle(e).display), 'none');
      await page.screenshot({ path: artifactPath('forced-colors', lang, `${step}.png`) });
      const figures = await measureStep(page, { flat: true });
      assert.ok(figures.length > 0, `${step}: nothing measured`);
      failures.push(...figures.filter((f) => !f.ok).map((f) => `${step}: ${figure(f)}`));
    });
    assert.deepEqual(failures, []);
  });
}
