// The injected bridge script in Chromium, without the window: what it posts through the
// transport it is given, how replies settle calls, event delivery, and the drag strip.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { startSession } from './support/page_session.mjs';

const source = readFileSync(new URL('../../src/shell/bridge/bridge_script.js', import.meta.url), 'utf8');
const key = 'ab'.repeat(32);

// Every posted call is recorded; the reply is the first planned answer for its command
// name ({ value } or { error }), else null.
function fakeTransport(plans) {
  window.__posted = [];
  return (message) => {
    const call = JSON.parse(message);
    window.__posted.push(call);
    const plan = plans[call.name] ?? { value: null };
    const reply = 'error' in plan ? { ok: false, error: plan.error } : { ok: true, value: plan.value };
    return Promise.resolve(JSON.stringify(reply));
  };
}

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session.close();
});

const stripPage = `<!DOCTYPE html><style>.strip { app-region: drag } .button { app-region: no-drag }</style>
  <div class="strip" style="height: 40px"><span class="button" id="button">x</span></div>`;

// A page of its own with the bridge injected at document start, as the shell does.
async function bridgePage(plans) {
  const page = await session.browser.newPage();
  await page.addInitScript(`${source.trimEnd()}('${key}', (${fakeTransport})(${JSON.stringify(plans)}));`);
  const url = `${session.server.url}/bridge-script-test.html`;
  await page.route(url, (route) => route.fulfill({ contentType: 'text/html', body: stripPage }));
  await page.goto(url);
  return page;
}

test('calls carry the key and JSON arguments, and replies settle them', async () => {
  const page = await bridgePage({ echo: { value: { text: 'hi' } }, broken: { error: 'Failed to open zip: gone' } });
  const outcome = await page.evaluate(async () => {
    const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: String(error) }));
    const bridge = window.__QUENLARK_BRIDGE__;
    const loop = {};
    loop.self = loop;
    return {
      echo: await settle(bridge.invoke('echo', { text: 'hi' })),
      broken: await settle(bridge.invoke('broken')),
      bytes: await settle(bridge.invoke('echo', new Uint8Array([1, 2]))),
      circular: await settle(bridge.invoke('echo', loop)),
      posted: window.__posted,
    };
  });
  assert.deepEqual(outcome.echo, { value: { text: 'hi' } });
  assert.deepEqual(outcome.broken, { error: 'Failed to open zip: gone' });
  assert.match(outcome.circular.error, /circular|cyclic/i);
  assert.deepEqual(outcome.posted, [
    { key, name: 'echo', bytes: false, args: { text: 'hi' } },
    { key, name: 'broken', bytes: false, args: {} },
    { key, name: 'echo', bytes: true, args: {} },
  ]);
  await page.close();
});

test('events reach their listeners in order until unlisten; a refused listen leaves none', async () => {
  const page = await bridgePage({ 'event|listen': { value: 1 } });
  const seen = await page.evaluate(async () => {
    const seen = [];
    const unlisten = await window.__QUENLARK_BRIDGE__.listen('install-progress', (event) => seen.push(event));
    window.__QUENLARK_DELIVER__([['install-progress', 5], ['other', 1], ['install-progress', 100]]);
    unlisten();
    window.__QUENLARK_DELIVER__([['install-progress', 7]]);
    return { seen, posted: window.__posted.map((call) => [call.name, call.args]) };
  });
  assert.deepEqual(seen.seen, [{ event: 'install-progress', payload: 5 }, { event: 'install-progress', payload: 100 }]);
  assert.deepEqual(seen.posted, [
    ['event|listen', { event: 'install-progress', handler: 1 }],
    ['event|unlisten', { event: 'install-progress', eventId: 1 }],
  ]);
  await page.close();

  const refused = await bridgePage({ 'event|listen': { error: 'not allowed' } });
  const after = await refused.evaluate(async () => {
    const seen = [];
    const error = await window.__QUENLARK_BRIDGE__.listen('install-progress', (event) => seen.push(event)).catch(String);
    window.__QUENLARK_DELIVER__([['install-progress', 5]]);
    return { error, seen };
  });
  assert.deepEqual(after, { error: 'not allowed', seen: [] });
  await refused.close();
});

test('a press on the drag strip asks for a window move, one on its no-drag button does not', async () => {
  const page = await bridgePage({});
  await page.click('#button');
  await page.mouse.move(300, 20);
  await page.mouse.down();
  await page.mouse.up();
  const posted = await page.evaluate(() => window.__posted.map((call) => call.name));
  assert.deepEqual(posted, ['window|start_dragging']);
  await page.close();
});
