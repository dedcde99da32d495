// The bridge over WebView2's string message channel, in Chromium without the window: the
// injected bridge script on web_message_transport.js, with window.chrome.webview played by a
// fake channel that records what is posted and lets the test answer.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { startSession } from './support/page_session.mjs';

const read = (name) => readFileSync(new URL(`../../src/shell/${name}`, import.meta.url), 'utf8').trimEnd();
const bridge = read('bridge/bridge_script.js');
const transport = read('win32/web_message_transport.js');
const key = 'cd'.repeat(32);

function fakeChannel() {
  const channel = new EventTarget();
  window.__posted = [];
  channel.postMessage = (text) => window.__posted.push(text);
  window.__answer = (data) => channel.dispatchEvent(new MessageEvent('message', { data }));
  window.chrome = { webview: channel };
}

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

test('each call is posted as ID:CALL and settled by the answer with its ID, in any order', async () => {
  const page = await session.browser.newPage();
  await page.addInitScript(`(${fakeChannel})();`);
  await page.addInitScript(`${bridge}('${key}', ${transport}(window.chrome.webview));`);
  const url = `${session.server.url}/web-message-test.html`;
  await page.route(url, (route) => route.fulfill({ contentType: 'text/html', body: '<!DOCTYPE html><p>x</p>' }));
  await page.goto(url);
  const outcome = await page.evaluate(async () => {
    const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
    const invoke = window.__QUENLARK_BRIDGE__.invoke;
    const first = settle(invoke('get_available_drives', {}));
    // A page script replacing the channel's post afterwards does not see later calls.
    window.chrome.webview.postMessage = () => window.__posted.push('replaced');
    const second = settle(invoke('launch_app', { installPath: 'C:\\Quenlark' }));
    const posted = [...window.__posted];
    // Not the bridge's: an unknown ID, no ID, an object, then the two answers swapped.
    window.__answer('99:{"ok":true,"value":"stray"}');
    window.__answer(':{"ok":true,"value":"no id"}');
    window.__answer({ ok: true });
    window.__answer('2:{"ok":false,"error":"Command launch_app not found"}');
    window.__answer('1:{"ok":true,"value":[{"letter":"C:"}]}');
    window.__answer('1:{"ok":true,"value":"again"}');
    return { posted, first: await first, second: await second };
  });
  assert.deepEqual(outcome.posted.map((text) => text.slice(0, text.indexOf(':'))), ['1', '2']);
  assert.deepEqual(outcome.posted.map((text) => JSON.parse(text.slice(text.indexOf(':') + 1))), [
    { key, name: 'get_available_drives', bytes: false, args: {} },
    { key, name: 'launch_app', bytes: false, args: { installPath: 'C:\\Quenlark' } },
  ]);
  assert.deepEqual(outcome.first, { value: [{ letter: 'C:' }] });
  assert.deepEqual(outcome.second, { error: 'Command launch_app not found' });
  await page.close();
});
