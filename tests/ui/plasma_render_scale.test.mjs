import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RenderScale, isSoftwareRenderer } from '../../ui/src/plasma/render_scale.js';
import { scaledBufferSize } from '../../ui/src/plasma/drawing_buffer.js';

// Feeds frames that took `ms` each (one entry, or [ms, count]) and returns the scale after.
function run(scale, ...runs) {
  for (const step of runs) {
    const [ms, count] = Array.isArray(step) ? step : [step, 1];
    for (let i = 0; i < count; i++) scale.frame(ms);
  }
  return scale.value;
}

const started = () => new RenderScale();

test('cheap frames keep the full size; one slow frame cuts it in proportion, down to an eighth', () => {
  const cases = [
    [[[16.7, 1000]], 1],
    [[[45, 1000]], 1], // slower than the display but within budget
    [[59], 1],
    [[100], 1 / 2],
    [[300], 1 / 4],
    [[1500], 1 / 8], // a full frame drawn in software
    [[1500, 1500, 1500], 1 / 8],
    [[100, 100], 1 / 4], // still slow at half size
  ];
  for (const [intervals, expected] of cases) assert.equal(run(started(), ...intervals), expected, JSON.stringify(intervals));
});

test('a long run of display-paced frames steps back up, each cut doubling the run needed', () => {
  const scale = started();
  assert.equal(run(scale, 100), 1 / 2);
  assert.equal(run(scale, [16.7, 119]), 1 / 2);
  assert.equal(run(scale, 16.7), 1);
  // Too slow again at full size: the next step up waits twice as long.
  assert.equal(run(scale, 100), 1 / 2);
  assert.equal(run(scale, [16.7, 239]), 1 / 2);
  assert.equal(run(scale, 16.7), 1);
});

test('frames within budget but not display-paced never grow it, and interrupt a run', () => {
  const scale = started();
  assert.equal(run(scale, 1500), 1 / 8);
  assert.equal(run(scale, [30, 5000]), 1 / 8);
  assert.equal(run(scale, [16.7, 100], 30, [16.7, 100]), 1 / 8);
  assert.equal(run(scale, [16.7, 20]), 1 / 4);
});

test('a cut drawing buffer keeps at least one pixel each way', () => {
  const cases = [
    [{ width: 1100, height: 800 }, 1, { width: 1100, height: 800 }],
    [{ width: 1100, height: 800 }, 1 / 8, { width: 137, height: 100 }],
    [{ width: 2200, height: 1600 }, 1 / 4, { width: 550, height: 400 }],
    [{ width: 1, height: 1 }, 1 / 8, { width: 1, height: 1 }],
  ];
  for (const [full, share, expected] of cases) assert.deepEqual(scaledBufferSize(full, share), expected);
});

test('renderers that draw in software start at an eighth and still step up when quick', () => {
  const names = [
    ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)', true],
    ['llvmpipe (LLVM 15.0.6, 256 bits)', true],
    ['softpipe', true],
    ['ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)', false],
    ['NVIDIA GeForce RTX 3060/PCIe/SSE2', false],
  ];
  for (const [name, software] of names) assert.equal(isSoftwareRenderer(name), software, name);
  const scale = new RenderScale({ software: true });
  assert.equal(scale.value, 1 / 8);
  assert.equal(run(scale, [16.7, 59]), 1 / 8);
  assert.equal(run(scale, 16.7), 1 / 4);
});
