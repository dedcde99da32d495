import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pingpongTime, shaderTime } from '../../ui/src/plasma.js';

const smoothstep = (w) => w * w * (3 - 2 * w);

test('ping-pong time rises over 10 s with smoothstep easing and falls back over the next 10 s', () => {
  const cases = [
    [0, 0],
    [2.5, 10 * smoothstep(0.25)],
    [5, 5],
    [7.5, 10 * smoothstep(0.75)],
    [9.999, 10 * smoothstep(0.9999)],
    [10, 10],
    [12.5, 10 * (1 - smoothstep(0.25))],
    [15, 5],
    [19.999, 10 * (1 - smoothstep(0.9999))],
    [20, 0],
    [25, 5],
    [32.5, 10 * (1 - smoothstep(0.25))],
    // A first frame stamped just before set-up stays near 0 instead of jumping to 10.
    [-0.001, 10 * (1 - smoothstep(0.9999))],
  ];
  for (const [seconds, expected] of cases) {
    assert.ok(Math.abs(pingpongTime(seconds) - expected) < 1e-9, `${seconds} s -> ${pingpongTime(seconds)}`);
  }
});

test('other directions use plain seconds', () => {
  for (const seconds of [0, 3.25, 10, 1234.5]) assert.equal(shaderTime(seconds, false), seconds);
  assert.equal(shaderTime(15, true), 5);
});
