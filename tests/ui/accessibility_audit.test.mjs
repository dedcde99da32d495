// axe-core over every step in both languages, with the background moving and with reduced
// motion: no violation of impact "serious" or "critical". What axe leaves undecided is printed
// (the README names it).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openPage, startSession } from './support/page_session.mjs';
import { requireFromUi } from './support/ui_packages.mjs';
import { tourBridge, tourSteps } from './support/step_tour.mjs';

const axePath = requireFromUi.resolve('axe-core/axe.min.js');
const BLOCKING = ['serious', 'critical'];

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

async function audit(page) {
  return page.evaluate(async () => {
    const { violations, incomplete } = await window.axe.run(document, { resultTypes: ['violations', 'incomplete'] });
    const brief = (results) => results.map(({ id, impact, nodes }) => ({ id, impact, targets: nodes.map((n) => n.target.join(' ')) }));
    return { violations: brief(violations), incomplete: brief(incomplete) };
  });
}

const modes = [
  { name: 'background moving', reducedMotion: 'no-preference' },
  { name: 'reduced motion', reducedMotion: 'reduce' },
];

for (const lang of ['en', 'zh']) {
  for (const { name, reducedMotion } of modes) {
    test(`axe finds nothing serious on any step in ${lang}, ${name}`, { timeout: 120_000 }, async () => {
      // axe schedules its work on timers, so the page runs on real time.
      const { page } = await openPage(session, { bridge: tourBridge, background: true, reducedMotion, clock: false });
      await page.addScriptTag({ path: axePath });
      const blocking = [];
      const undecided = new Set();
      await tourSteps(page, lang, async (step) => {
        const { violations, incomplete } = await audit(page);
        for (const v of violations) if (BLOCKING.includes(v.impact)) blocking.push(`${step}: ${v.id} (${v.impact}) at ${v.targets.join(', ')}`);
        for (const item of incomplete) undecided.add(`${item.id}: ${item.targets.join(', ')}`);
      }, (ms) => page.waitForTimeout(ms + 100));
      console.log(`axe ${lang}, ${name}, undecided: ${[...undecided].join('; ') || 'none'}`);
      assert.deepEqual(blocking, []);
    });
  }
}
