// The relay and its Chromium as the runtime library sees them: a scripted runtime connection
// (what the library in the installer sends and answers) and a driver connection, against the
// real relay and Debian's Chromium. The library's own side runs in the Windows walks.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

const ORIGIN = 'http://app.quenlark.invalid';
let relay;
let port;
let work;

async function connect(hello) {
  const socket = net.connect(port, '127.0.0.1');
  await new Promise((done) => socket.once('connect', done));
  const lines = [];
  const waiters = [];
  let buffer = '';
  socket.setEncoding('utf8');
  socket.on('data', (chunk) => {
    buffer += chunk;
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      lines.push(JSON.parse(buffer.slice(0, end)));
      buffer = buffer.slice(end + 1);
      for (const waiter of [...waiters]) waiter();
    }
  });
  const send = (message) => socket.write(`${JSON.stringify(message)}\n`);
  // The next line (after those already taken) that `match` accepts.
  let taken = 0;
  const next = (match) => new Promise((resolve) => {
    const look = () => {
      for (; taken < lines.length; taken += 1) {
        if (match(lines[taken])) {
          const found = lines[taken];
          taken += 1;
          waiters.splice(waiters.indexOf(look), 1);
          return resolve(found);
        }
      }
      return undefined;
    };
    waiters.push(look);
    look();
  });
  send({ hello });
  return { socket, send, next, lines };
}

// A runtime that answers every request for the private origin with `files` (path -> response)
// and lets every navigation but those `refuse` names go on; what it was asked is kept.
async function runtime({ files, refuse = () => false, popupsHandled = true }) {
  const link = await connect('runtime');
  link.asked = [];
  link.socket.on('data', () => {
    for (const line of link.lines.splice(0)) {
      link.asked.push(line);
      if (line.event === 'request') {
        const path = line.url.startsWith(ORIGIN) ? new URL(line.url).pathname : null;
        const file = files[path];
        if (line.navigation && refuse(line.url)) link.send({ reply: line.id, action: 'fail' });
        else if (file) link.send({ reply: line.id, action: 'fulfil', ...file, body: Buffer.from(file.body).toString('base64') });
        else link.send({ reply: line.id, action: 'continue' });
      } else if (line.event === 'popup') {
        link.send({ popup: line.id, handled: popupsHandled });
      }
    }
  });
  link.seen = async (match) => {
    for (;;) {
      const found = link.asked.find(match);
      if (found) return found;
      await sleep(20);
    }
  };
  return link;
}

async function driver() {
  const link = await connect('driver');
  let id = 0;
  link.call = async (message) => {
    id += 1;
    link.send({ id, ...message });
    const reply = await link.next((line) => line.id === id);
    if (reply.error) throw new Error(reply.error);
    return reply.value;
  };
  return link;
}

const html = (body) => ({ status: 200, reason: 'OK', headers: [['Content-Type', 'text/html']], body: `<!DOCTYPE html>${body}` });

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'relay-test-'));
  const portFile = join(work, 'port');
  relay = spawn(process.execPath, [new URL('./relay.mjs', import.meta.url).pathname, portFile], { stdio: 'inherit' });
  for (;;) {
    try {
      port = Number(readFileSync(portFile, 'utf8'));
      if (port) break;
    } catch {
      // not written yet
    }
    await sleep(50);
  }
});

after(() => {
  relay.kill();
  rmSync(work, { recursive: true, force: true });
});

test('the window answers its requests exactly; messages keep the SDK\'s string and JSON forms both ways', async () => {
  const bytes = [0, 1, 2, 250, 255, 10, 13];
  const page = html(`<script>
    window.got = [];
    chrome.webview.addEventListener('message', (event) => window.got.push([typeof event.data, event.data]));
    fetch('/data.bin').then(async (r) => {
      window.fetched = { status: r.status, statusText: r.statusText, kind: r.headers.get('x-kind'), bytes: [...new Uint8Array(await r.arrayBuffer())] };
      chrome.webview.postMessage('ready');
      chrome.webview.postMessage({ n: 1, list: ['a'] });
    });
  </script>`);
  const files = { '/index.html': page, '/data.bin': { status: 203, reason: 'Made Here', headers: [['Content-Type', 'application/octet-stream'], ['X-Kind', 'walk']], body: Buffer.from(bytes) } };
  const view = await runtime({ files });
  const user = await driver();
  view.send({ script: 'window.injectedFirst = typeof chrome.webview.postMessage;' });
  view.send({ navigate: `${ORIGIN}/index.html` });
  const ready = await view.seen((line) => line.event === 'message' && line.json === '"ready"');
  assert.equal(ready.source, `${ORIGIN}/index.html`);
  const object = await view.seen((line) => line.event === 'message' && line.json !== '"ready"');
  assert.deepEqual(JSON.parse(object.json), { n: 1, list: ['a'] });
  view.send({ post: '{"not":"parsed"}', json: false });
  view.send({ post: '{"parsed":[1,2]}', json: true });
  view.send({ evaluate: '({ fetched: window.fetched, injected: window.injectedFirst, got: window.got })', id: 7 });
  const { json } = await view.seen((line) => line.event === 'evaluated' && line.id === 7);
  assert.deepEqual(JSON.parse(json), {
    fetched: { status: 203, statusText: 'Made Here', kind: 'walk', bytes },
    injected: 'function',
    got: [['string', '{"not":"parsed"}'], ['object', { parsed: [1, 2] }]],
  });
  assert.deepEqual(view.asked.filter((line) => line.event === 'request').map((line) => [new URL(line.url).pathname, line.navigation]).slice(0, 2),
    [['/index.html', 'top'], ['/data.bin', '']]);
  view.socket.end();
  user.socket.end();
});

test('navigations and new windows wait for the window: refused ones leave the document as it was', async () => {
  const page = html(`<iframe src="${ORIGIN}/frame.html"></iframe><script>
    window.opened = null;
    setTimeout(() => { window.opened = window.open('https://elsewhere.invalid/'); location.href = 'https://elsewhere.invalid/'; }, 50);
  </script>`);
  const files = { '/index.html': page, '/frame.html': html('<p>frame</p>') };
  const view = await runtime({ files, refuse: (url) => url.startsWith('https://elsewhere.invalid') });
  view.send({ viewport: { width: 1650, height: 1200, scale: 1.5 } });
  view.send({ navigate: `${ORIGIN}/index.html` });
  await view.seen((line) => line.event === 'popup' && line.url === 'https://elsewhere.invalid/');
  await view.seen((line) => line.event === 'request' && line.navigation === 'top' && line.url === 'https://elsewhere.invalid/');
  await view.seen((line) => line.event === 'request' && line.navigation === 'frame' && line.url.endsWith('/frame.html'));
  view.send({ evaluate: '[location.href, innerWidth, innerHeight, devicePixelRatio]', id: 1 });
  const { json } = await view.seen((line) => line.event === 'evaluated' && line.id === 1);
  assert.deepEqual(JSON.parse(json), [`${ORIGIN}/index.html`, 1100, 800, 1.5]);
  const loadings = view.asked.filter((line) => line.event === 'content_loading').length;
  assert.equal(loadings, 1, 'one document: the refused navigation made none');
  view.socket.end();
});

test('a renderer that dies is reported to the window', async () => {
  const view = await runtime({ files: { '/index.html': html('<p>x</p>') } });
  const user = await driver();
  view.send({ navigate: `${ORIGIN}/index.html` });
  await view.seen((line) => line.event === 'completed');
  await user.call({ crash: true });
  await view.seen((line) => line.event === 'crashed');
  view.socket.end();
  user.socket.end();
});
