// Builds the CJK font subset the page ships: exactly the Chinese characters and full-width
// punctuation found in the markup and the scripts, in a regular and a bold face. Skips the
// work when the characters and source fonts are unchanged since the last run.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const uiDir = dirname(dirname(fileURLToPath(import.meta.url)));
const outDir = join(uiDir, 'generated', 'fonts');
const fontDir = process.env.QUENLARK_CJK_FONT_DIR || '/usr/share/fonts/opentype/noto';
const faces = [
  { source: 'NotoSansCJK-Regular.ttc', output: 'noto-sans-sc-subset-400.woff2' },
  { source: 'NotoSansCJK-Bold.ttc', output: 'noto-sans-sc-subset-700.woff2' },
];
// CJK punctuation, ideographs (with extension A) and the full-width forms.
const cjkPattern = /[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]/gu;

function sourceFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(js|mjs)$/.test(entry.name) ? [path] : [];
  });
}

function pageCharacters() {
  const files = [join(uiDir, 'index.html'), ...sourceFiles(join(uiDir, 'src'))];
  const found = new Set(files.flatMap((file) => readFileSync(file, 'utf8').match(cjkPattern) ?? []));
  return [...found].sort().join('');
}

function pythonWithFontTools() {
  const candidates = [process.env.QUENLARK_PYTHON, 'python3', '/usr/bin/python3'].filter(Boolean);
  const python = candidates.find((candidate) => {
    try {
      execFileSync(candidate, ['-c', 'import fontTools.subset, brotli'], { stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  });
  if (!python) throw new Error('no python3 with fontTools and brotli (Debian: python3-fonttools python3-brotli)');
  return python;
}

function stampOf(characters) {
  const hash = createHash('sha256');
  hash.update(characters);
  hash.update(readFileSync(join(uiDir, 'tools', 'cjk_subset.py')));
  for (const { source } of faces) {
    const info = statSync(join(fontDir, source));
    hash.update(`${source}:${info.size}:${info.mtimeMs}`);
  }
  return hash.digest('hex');
}

function build() {
  const characters = pageCharacters();
  const stampFile = join(outDir, 'stamp');
  const stamp = stampOf(characters);
  const outputs = faces.map(({ output }) => join(outDir, output));
  if (outputs.every(existsSync) && existsSync(stampFile) && readFileSync(stampFile, 'utf8') === stamp) return;

  mkdirSync(outDir, { recursive: true });
  // Per process, like the partial outputs below: builds may run side by side.
  const charactersFile = join(outDir, `characters.${process.pid}.txt`);
  writeFileSync(charactersFile, characters);
  const python = pythonWithFontTools();
  for (const { source, output } of faces) {
    // Written beside the target and renamed, so a concurrent build never reads half a file.
    const partial = join(outDir, `${output}.${process.pid}.partial`);
    execFileSync(python, [join(uiDir, 'tools', 'cjk_subset.py'), join(fontDir, source), charactersFile, partial], {
      stdio: 'inherit',
    });
    renameSync(partial, join(outDir, output));
  }
  rmSync(charactersFile);
  writeFileSync(stampFile, stamp);
  console.log(`CJK subset: ${[...characters].length} characters`);
}

build();
