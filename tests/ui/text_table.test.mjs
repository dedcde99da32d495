// The text table itself: both languages complete, titles bilingual in either, and a missing
// text shown as its key.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { textIn, texts } from '../../ui/src/texts.js';

const titleKeys = ['welcomeEn', 'welcomeCn', 'langEn', 'langCn', 'disclaimerEn', 'disclaimerCn', 'locationEn', 'locationCn', 'progressEn', 'progressCn', 'completeEn', 'completeCn'];

test('both languages define the same keys, none empty, with the same step titles', () => {
  assert.deepEqual(Object.keys(texts.zh).sort(), Object.keys(texts.en).sort());
  for (const lang of ['en', 'zh']) {
    for (const [key, value] of Object.entries(texts[lang])) assert.ok(typeof value === 'string' && value.length > 0, `${lang}.${key}`);
  }
  for (const key of titleKeys) assert.equal(texts.zh[key], texts.en[key], key);
  const differing = Object.keys(texts.en).filter((key) => !titleKeys.includes(key) && texts.en[key] === texts.zh[key]);
  assert.deepEqual(differing, []);
});

test('a key without text is shown as the key itself', () => {
  const cases = [
    ['en', 'next', 'Next'],
    ['zh', 'next', '下一步'],
    ['en', 'noSuchKey', 'noSuchKey'],
    ['zh', 'noSuchKey', 'noSuchKey'],
    ['fr', 'next', 'next'],
  ];
  for (const [lang, key, expected] of cases) assert.equal(textIn(lang, key), expected, `${lang}.${key}`);
});

test('the disclaimer names the start button of its own language', () => {
  assert.match(texts.en.disclaimerBody, /<p>By clicking "Start Install", you confirm that you have read and understood this disclaimer\.<\/p>$/);
  assert.match(texts.zh.disclaimerBody, /<p>点击"开始安装"即表示您已阅读并理解本免责声明。<\/p>$/);
  assert.match(texts.en.disclaimerBody, /^<p><strong>IMPORTANT — READ CAREFULLY<\/strong><\/p><p>By installing and using Quenlark \("the Software"\), you acknowledge and agree to the following terms:<\/p>/);
  assert.match(texts.zh.disclaimerBody, /^<p><strong>重要 — 请仔细阅读<\/strong><\/p><p>安装和使用 Quenlark（"本软件"）即表示您确认并同意以下条款：<\/p>/);
});
