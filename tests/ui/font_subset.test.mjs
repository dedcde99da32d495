// The CJK face shipped with the built page holds exactly the Chinese characters the page
// can show, and stays small.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { distDir } from './support/page_session.mjs';

const cjkRanges = '\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef';
const cjkPattern = new RegExp(`[${cjkRanges}]`, 'gu');
const isCjk = (character) => new RegExp(`^[${cjkRanges}]$`, 'u').test(character);
const assetsDir = join(distDir, 'assets');

function pythonWithFontTools() {
  for (const candidate of [process.env.QUENLARK_PYTHON, 'python3', '/usr/bin/python3'].filter(Boolean)) {
    try {
      execFileSync(candidate, ['-c', 'import fontTools.ttLib, brotli'], { stdio: 'ignore' });
      return candidate;
    } catch {
      // try the next one
    }
  }
  throw new Error('no python3 with fontTools and brotli');
}

function characterMap(fontPath) {
  const script = 'import sys; from fontTools.ttLib import TTFont; print(" ".join(str(c) for c in TTFont(sys.argv[1]).getBestCmap()))';
  const codes = execFileSync(pythonWithFontTools(), ['-c', script, fontPath], { encoding: 'utf8' }).trim().split(' ');
  return new Set(codes.map((code) => String.fromCodePoint(Number(code))));
}

// The built files, with any \\uXXXX escapes of the minifier turned back into characters.
function builtPageCharacters() {
  const files = [join(distDir, 'index.html'), ...readdirSync(assetsDir).filter((f) => f.endsWith('.js')).map((f) => join(assetsDir, f))];
  const source = files
    .map((file) => readFileSync(file, 'utf8'))
    .join('')
    .replace(/\\u([0-9a-fA-F]{4})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  return new Set(source.match(cjkPattern));
}

test('each CJK face covers exactly the characters of the built page, in tens of KiB', () => {
  const faces = readdirSync(assetsDir).filter((file) => /^noto-sans-sc-subset-\d+-.*\.woff2$/.test(file));
  assert.equal(faces.length, 2, faces.join(', '));
  const expected = [...builtPageCharacters()].sort();
  assert.ok(expected.length > 150, `only ${expected.length} characters found`);
  for (const face of faces) {
    const path = join(assetsDir, face);
    const covered = [...characterMap(path)].filter(isCjk).sort();
    assert.deepEqual(covered, expected, face);
    assert.ok(statSync(path).size < 64 * 1024, `${face}: ${statSync(path).size} bytes`);
  }
});
