// Every text, icon and control edge against the brightest the background puts behind it over
// a whole cycle of its motion, on every step in both languages. Prints the worst per step.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPage, startSession } from './support/page_session.mjs';
import { brightestBackground } from './support/background_frames.mjs';
import { measureStep, showStillBackground } from './support/legibility.mjs';
import { tourBridge, tourSteps } from './support/step_tour.mjs';

const WINDOW = { width: 1100, height: 800 };
let session;
let background;
before(async () => {
  background = await brightestBackground({ ...WINDOW, moments: 64 });
  console.log(`background: ${background.seconds.length} moments over the cycle, the brightest at ${background.brightestAt.toFixed(1)} s`);
  session = await startSession();
});
after(async () => {
  await session?.close();
});

const figure = ({ name, kind, ratio, needed }) => `${name} (${kind}) ${ratio.toFixed(2)} of ${needed}`;

for (const lang of ['en', 'zh']) {
  test(`every step in ${lang} is legible over the brightest background`, { timeout: 300_000 }, async () => {
    const { page, pageErrors } = await openPage(session, { bridge: tourBridge });
    await showStillBackground(page, background);
    const failures = [];
    await tourSteps(page, lang, async (step) => {
      await page.mouse.move(0, WINDOW.height - 1);
      const figures = await measureStep(page);
      assert.ok(figures.length > 0, `${step}: nothing measured`);
      console.log(`legibility ${lang} ${step}: worst ${figure(figures[0])}; ${figures.length} elements`);
      failures.push(...figures.filter((f) => !f.ok).map((f) => `${step}: ${figure(f)}`));
    });
    assert.deepEqual(failures, []);
    assert.deepEqual(pageErrors, []);
  });
}
