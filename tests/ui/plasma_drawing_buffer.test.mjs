import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cappedPixelRatio, drawingBufferSize } from '../../ui/src/plasma.js';

test('device pixel ratio is capped at 2 and defaults to 1', () => {
  const cases = [[1, 1], [1.25, 1.25], [2, 2], [3, 2], [undefined, 1], [0, 1], [NaN, 1]];
  for (const [reported, expected] of cases) assert.equal(cappedPixelRatio(reported), expected, String(reported));
});

test('drawing buffer is the floored CSS size, at least 1 x 1, times the ratio', () => {
  const cases = [
    [[1100, 800, 1], [1100, 800]],
    [[1100, 800, cappedPixelRatio(3)], [2200, 1600]],
    [[801, 600, 1.25], [1001, 750]],
    [[801.9, 600.6, 1.25], [1001, 750]],
    [[0, 0, 1], [1, 1]],
    [[0, 0, 2], [2, 2]],
    [[0, 0, 1.25], [1, 1]],
    [[-5, 40, 1], [1, 40]],
    [[NaN, 40, 1], [1, 40]],
  ];
  for (const [[width, height, ratio], [bufferWidth, bufferHeight]] of cases) {
    assert.deepEqual(drawingBufferSize(width, height, ratio), { width: bufferWidth, height: bufferHeight },
      `${width} x ${height} at ${ratio}`);
  }
});
