import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BUSY_SHARE, FramePacer, LONGEST_PERIOD_MS } from '../../ui/src/plasma/frame_pacer.js';

// Frames that each cost `ms`, paced as the loop paces them: the frames per second and the share
// of the time spent drawing once the running cost has settled.
function steady(ms) {
  const pacer = new FramePacer();
  let rest = 0;
  for (let i = 0; i < 50; i++) rest = pacer.restAfter(ms);
  return { fps: 1000 / (ms + rest), busy: ms / (ms + rest) };
}

test('steady frames draw a fixed share of the time, faster machines at a higher rate, never below 5 fps while a frame fits', () => {
  const cases = [
    // ms per frame, frames per second
    [10, 16.7],
    [20, 8.3],
    [30, 5.6], // llvmpipe on an idle two-core machine
    [33.3, 5],
    [50, 5], // slower still: 5 fps, drawing more than the share
    [100, 5],
    [150, 5],
  ];
  let previous = Infinity;
  for (const [ms, fps] of cases) {
    const paced = steady(ms);
    assert.ok(Math.abs(paced.fps - fps) < 0.1, `${ms} ms: ${paced.fps} fps`);
    assert.ok(paced.fps <= previous, `${ms} ms: a slower machine never gets more frames`);
    if (ms <= BUSY_SHARE * LONGEST_PERIOD_MS) assert.ok(Math.abs(paced.busy - BUSY_SHARE) < 1e-9, `${ms} ms: busy ${paced.busy}`);
    previous = paced.fps;
  }
  assert.equal(steady(300).fps, 1000 / 300, 'a frame longer than 200 ms is not followed by any rest');
});

test('one stalled frame slows the next few, a lasting change of cost is followed', () => {
  const pacer = new FramePacer();
  for (let i = 0; i < 50; i++) pacer.restAfter(15);
  assert.equal(pacer.restAfter(15), 75);
  // A stall rests less than the steady rate would (the field must not stop) ...
  assert.equal(pacer.restAfter(150), 50);
  // ... and the frames after it rest longer until the running cost has come down.
  const after = [];
  for (let i = 0; i < 16; i++) after.push(pacer.restAfter(15));
  assert.ok(after[0] > 75 && after.every((rest, k) => k === 0 || rest <= after[k - 1]), after.join(' '));
  assert.ok(after.at(-1) - 75 < 3, `back to the steady rest: ${after.at(-1)}`);
  // A lasting doubling of the cost halves the rate within a dozen frames.
  let rest = 0;
  for (let i = 0; i < 12; i++) rest = pacer.restAfter(30);
  assert.ok(Math.abs(30 + rest - 180) < 10, `period ${30 + rest}`);
});

test('frames that come late after a rest shorten the rests, so the rate holds', () => {
  // [ms per frame, ms late after each rest, ms between frames drawn]
  const cases = [
    [20, 0, 120],
    [20, 30, 120],
    [90, 60, LONGEST_PERIOD_MS], // a busy machine still gets its 5 fps
    [90, 150, 240], // later than the slowest rate allows: no rest at all
  ];
  for (const [ms, late, expected] of cases) {
    const pacer = new FramePacer();
    let interval = 0;
    for (let i = 0; i < 60; i++) {
      interval = ms + pacer.restAfter(ms) + late;
      pacer.drawn(interval);
    }
    assert.ok(Math.abs(interval - expected) < 0.5, `${ms} ms, ${late} ms late: ${interval} ms apart`);
  }
});
