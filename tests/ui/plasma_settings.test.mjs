import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseColor, plasmaSettings } from '../../ui/src/plasma.js';

const VIOLET = [180 / 255, 151 / 255, 207 / 255];
const UNPARSABLE = [1, 0.5, 0.2];

function assertChannels(actual, expected, label) {
  assert.equal(actual.length, 3, label);
  actual.forEach((channel, i) => assert.ok(Math.abs(channel - expected[i]) < 1e-9, `${label}: ${actual}`));
}

test('colour parsing', () => {
  const cases = [
    ['#B497CF', VIOLET],
    ['B497CF', VIOLET],
    ['#b497cf', VIOLET],
    ['b497Cf', VIOLET],
    ['#000000', [0, 0, 0]],
    ['FFFFFF', [1, 1, 1]],
    ['B497C', UNPARSABLE],
    ['#B497CF0', UNPARSABLE],
    ['##B497CF', UNPARSABLE],
    ['#G497CF', UNPARSABLE],
    [' #B497CF', UNPARSABLE],
    ['violet', UNPARSABLE],
    [42, UNPARSABLE],
  ];
  for (const [text, expected] of cases) assertChannels(parseColor(text), expected, JSON.stringify(text));
});

test('settings become uniforms', () => {
  const cases = [
    ['page defaults', {}, { uCustomColor: VIOLET, uUseCustomColor: 1, uSpeed: 0.4, uDirection: 1 }, false],
    ['empty colour keeps the shader colours', { color: '' }, { uCustomColor: [1, 1, 1], uUseCustomColor: 0 }, false],
    ['unparsable colour still tints', { color: '12345' }, { uCustomColor: UNPARSABLE, uUseCustomColor: 1 }, false],
    ['speed scales by 0.4', { speed: 2.5 }, { uSpeed: 1 }, false],
    ['reverse', { direction: 'reverse' }, { uDirection: -1 }, false],
    ['pingpong runs forward on eased time', { direction: 'pingpong' }, { uDirection: 1 }, true],
    ['unknown direction runs forward', { direction: 'sideways' }, { uDirection: 1 }, false],
    ['scale and opacity pass through', { scale: 1.5, opacity: 0.25 }, { uScale: 1.5, uOpacity: 0.25 }, false],
    ['non-numeric values keep the defaults', { speed: 'fast', scale: NaN, opacity: Infinity },
      { uSpeed: 0.4, uScale: 1, uOpacity: 1 }, false],
    ['pointer off', {}, { uMouseInteractive: 0, uMouse: [0, 0] }, false],
    ['pointer on', { mouseInteractive: true }, { uMouseInteractive: 1, uMouse: [0, 0] }, false],
  ];
  for (const [label, options, expected, pingpong] of cases) {
    const settings = plasmaSettings(options);
    assert.equal(settings.pingpong, pingpong, label);
    assert.equal(settings.mouseInteractive, options.mouseInteractive === true, label);
    for (const [name, value] of Object.entries(expected)) {
      if (name === 'uCustomColor') assertChannels(settings.uniforms[name], value, label);
      else assert.deepEqual(settings.uniforms[name], value, `${label}: ${name}`);
    }
  }
});
