// The Linux side of the Chromium-backed stand-in runtime: one headless Chromium (Debian's),
// spoken to over the DevTools protocol on a pipe, and a TCP listener on 127.0.0.1 taking
// line-delimited JSON. A connection that says {"hello":"runtime"} is a web view (the runtime
// library in a Windows process under Wine): it gets a fresh browser context and page, and its
// calls are carried out there. A connection that says {"hello":"driver"} is a test acting as
// the user on the current page: its state, clicks, keys and screenshots.
//
// usage: node relay.mjs PORT_FILE    (writes the port it listens on to PORT_FILE)
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const BINDING = '__quenlarkWebviewPost';
const DELIVER = '__quenlarkWebviewDeliver';
const shim = `(${readFileSync(join(here, 'webview_shim.js'), 'utf8').trim()})(${JSON.stringify(BINDING)}, ${JSON.stringify(DELIVER)});`;
const pageState = readFileSync(join(here, '..', '..', '..', '..', 'tools', 'wizard_driver', 'page_state.js'), 'utf8');

// ---- the browser ----

class Browser {
  constructor() {
    this.profile = mkdtempSync(join(tmpdir(), 'quenlark-relay-'));
    this.child = spawn('/usr/bin/chromium', [
      '--headless', '--remote-debugging-pipe', `--user-data-dir=${this.profile}`, '--no-sandbox',
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--hide-scrollbars',
      // The runtime has no pop-up blocker: every window.open reaches NewWindowRequested.
      '--disable-popup-blocking', 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map(); // sessionId -> (method, params)
    let buffer = '';
    this.child.stdio[4].on('data', (chunk) => {
      buffer += chunk.toString('utf8');
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        this.dispatch(message);
      }
    });
    this.child.on('exit', () => {
      for (const { reject } of this.pending.values()) reject(new Error('Chromium ended'));
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    // QUENLARK_RELAY_TRACE=1: every protocol message to standard error, to see where a walk hangs.
    if (process.env.QUENLARK_RELAY_TRACE) process.stderr.write(`${JSON.stringify(message).slice(0, 300)}\n`);
    const listener = this.listeners.get(message.sessionId ?? '');
    if (listener) listener(message.method, message.params);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params, ...(sessionId ? { sessionId } : {}) };
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      if (process.env.QUENLARK_RELAY_TRACE) process.stderr.write(`-> ${JSON.stringify(message).slice(0, 300)}\n`);
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  close() {
    this.child.kill();
    rmSync(this.profile, { recursive: true, force: true });
  }
}

// ---- one web view: a page in a browser context of its own ----

class WebView {
  constructor(browser, tell) {
    this.browser = browser;
    this.tell = tell; // sends an event line to the runtime library
    this.frames = new Map(); // frameId -> url
    this.contexts = new Map(); // executionContextId -> frameId
    this.popups = new Map(); // targetId -> sessionId, held until the window answers
    this.opening = []; // addresses of new windows asked for, not attached yet
    this.closed = false;
  }

  async open() {
    const b = this.browser;
    ({ browserContextId: this.contextId } = await b.send('Target.createBrowserContext', { disposeOnDetach: true }));
    ({ targetId: this.targetId } = await b.send('Target.createTarget', { url: 'about:blank', browserContextId: this.contextId }));
    ({ sessionId: this.session } = await b.send('Target.attachToTarget', { targetId: this.targetId, flatten: true }));
    b.listeners.set(this.session, (method, params) => this.onEvent(method, params));
    const s = (method, params) => b.send(method, params, this.session);
    await s('Page.enable');
    await s('Runtime.enable');
    await s('Inspector.enable');
    // The window gives the web view the focus (MoveFocus); headless, the page has it always.
    await s('Emulation.setFocusEmulationEnabled', { enabled: true });
    await s('Runtime.addBinding', { name: BINDING });
    await s('Page.addScriptToEvaluateOnNewDocument', { source: shim });
    await s('Fetch.enable', { patterns: [{ urlPattern: '*', requestStage: 'Request' }] });
    // New windows (window.open, target=_blank) are held before their first navigation.
    await b.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  }

  page(method, params) {
    return this.browser.send(method, params, this.session);
  }

  onEvent(method, params) {
    switch (method) {
      case 'Fetch.requestPaused': {
        const top = params.frameId === this.targetId;
        const navigation = params.resourceType === 'Document' ? (top ? 'top' : 'frame') : '';
        this.tell({ event: 'request', id: params.requestId, url: params.request.url, navigation });
        break;
      }
      case 'Page.frameNavigated':
        this.frames.set(params.frame.id, params.frame.url);
        if (!params.frame.parentId) this.tell({ event: 'content_loading' });
        break;
      case 'Page.loadEventFired':
        this.tell({ event: 'completed', ok: true });
        break;
      case 'Runtime.executionContextCreated':
        this.contexts.set(params.context.id, params.context.auxData?.frameId);
        break;
      case 'Runtime.bindingCalled': {
        if (params.name !== BINDING) break;
        const frame = this.contexts.get(params.executionContextId);
        if (frame !== this.targetId) break; // only the top-level document has chrome.webview
        this.tell({ event: 'message', source: this.frames.get(frame) ?? '', json: params.payload });
        break;
      }
      case 'Page.windowOpen':
        // The new window's target is attached before it knows its address.
        this.opening.push(params.url);
        break;
      case 'Inspector.targetCrashed':
        this.tell({ event: 'crashed' });
        break;
      default:
    }
  }

  popupAttached(params) {
    if (!params.targetInfo.openerId || params.targetInfo.openerId !== this.targetId) return false;
    this.popups.set(params.targetInfo.targetId, params.sessionId);
    const url = params.targetInfo.url || this.opening.shift() || '';
    this.tell({ event: 'popup', id: params.targetInfo.targetId, url });
    return true;
  }

  async call(message) {
    if (message.navigate !== undefined) return this.page('Page.navigate', { url: message.navigate });
    if (message.script !== undefined) return this.page('Page.addScriptToEvaluateOnNewDocument', { source: message.script });
    if (message.post !== undefined) {
      // A string arrives as the string, JSON as the value it spells, as event.data.
      const literal = message.json ? message.post : JSON.stringify(message.post);
      return this.page('Runtime.evaluate', { expression: `globalThis.${DELIVER}?.(${literal})` });
    }
    if (message.viewport) {
      const { width, height, scale } = message.viewport;
      if (width <= 0 || height <= 0) return undefined;
      return this.page('Emulation.setDeviceMetricsOverride', {
        width: Math.round(width / scale), height: Math.round(height / scale), deviceScaleFactor: scale, mobile: false,
      });
    }
    if (message.evaluate !== undefined) {
      const { result } = await this.page('Runtime.evaluate', { expression: message.evaluate, returnByValue: true });
      return this.tell({ event: 'evaluated', id: message.id, json: JSON.stringify(result.value ?? null) });
    }
    if (message.reply !== undefined) return this.answer(message);
    if (message.popup !== undefined) {
      const session = this.popups.get(message.popup);
      this.popups.delete(message.popup);
      if (!message.handled) return this.browser.send('Runtime.runIfWaitingForDebugger', {}, session);
      // Handled: the window opens nothing. Closed while still held, before its first request;
      // then let go, since a held new window holds its opener's renderer too.
      await this.browser.send('Target.closeTarget', { targetId: message.popup });
      return this.browser.send('Runtime.runIfWaitingForDebugger', {}, session).catch(() => {});
    }
    if (message.close) return this.close();
    return undefined;
  }

  answer(message) {
    const requestId = message.reply;
    if (message.action === 'fail') return this.page('Fetch.failRequest', { requestId, errorReason: 'Aborted' });
    if (message.action === 'fulfil') {
      return this.page('Fetch.fulfillRequest', {
        requestId,
        responseCode: message.status,
        responsePhrase: message.reason || undefined,
        responseHeaders: message.headers.map(([name, value]) => ({ name, value })),
        body: message.body,
      });
    }
    return this.page('Fetch.continueRequest', { requestId });
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    this.browser.listeners.delete(this.session);
    await this.browser.send('Target.closeTarget', { targetId: this.targetId }).catch(() => {});
    await this.browser.send('Target.disposeBrowserContext', { browserContextId: this.contextId }).catch(() => {});
  }
}

// ---- the driver: what a user does to the current page ----

const KEYS = {
  Tab: { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 },
  space: { key: ' ', code: 'Space', windowsVirtualKeyCode: 32, text: ' ' },
  Return: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  Escape: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
};

async function drive(view, message) {
  if (!view) throw new Error('no web view');
  if (message.state) {
    const { result, exceptionDetails } = await view.page('Runtime.evaluate', {
      expression: `(async () => { ${pageState} })()`, awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
    return JSON.parse(result.value);
  }
  if (message.click) {
    const [x, y] = message.click;
    await view.page('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await view.page('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
    await view.page('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
    return true;
  }
  if (message.key) {
    const key = KEYS[message.key];
    if (!key) throw new Error(`unknown key ${message.key}`);
    await view.page('Input.dispatchKeyEvent', { type: key.text ? 'keyDown' : 'rawKeyDown', ...key });
    await view.page('Input.dispatchKeyEvent', { type: 'keyUp', ...key, text: undefined });
    return true;
  }
  if (message.screenshot) {
    const { data } = await view.page('Page.captureScreenshot', { format: 'png' });
    writeFileSync(message.screenshot, Buffer.from(data, 'base64'));
    return message.screenshot;
  }
  if (message.crash) {
    view.page('Page.crash').catch(() => {});
    return true;
  }
  throw new Error(`unknown driver call ${JSON.stringify(message)}`);
}

// ---- the listener ----

function lines(socket, onLine) {
  let buffer = '';
  socket.setEncoding('utf8');
  socket.on('data', (chunk) => {
    buffer += chunk;
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      if (line.trim()) onLine(JSON.parse(line));
    }
  });
}

const browser = new Browser();
let current = null; // the web view the driver acts on: the last one opened
const views = new Set();

browser.listeners.set('', (method, params) => {
  if (method !== 'Target.attachedToTarget') return;
  for (const view of views) if (view.popupAttached(params)) return;
  // Not a new window of a web view (our own attachments report here too): let it run.
  if (params.waitingForDebugger) browser.send('Runtime.runIfWaitingForDebugger', {}, params.sessionId).catch(() => {});
});

const server = net.createServer((socket) => {
  socket.setNoDelay(true);
  const send = (message) => { if (!socket.destroyed) socket.write(JSON.stringify(message) + '\n'); };
  let view = null;
  let chain = Promise.resolve(); // a runtime's calls are carried out in the order made
  lines(socket, (message) => {
    if (message.hello === 'runtime') {
      view = new WebView(browser, send);
      views.add(view);
      current = view;
      chain = chain.then(() => view.open());
    } else if (message.hello === 'driver') {
      view = null;
      socket.driver = true;
    } else if (socket.driver) {
      drive(current, message).then(
        (value) => send({ id: message.id, value }),
        (error) => send({ id: message.id, error: String(error.message ?? error) }));
    } else if (view) {
      // Sent in order but not waited for: Page.navigate answers only once the navigation
      // commits, which waits on this runtime's answer to the request it holds.
      chain = chain.then(() => {
        view.call(message).catch((error) => process.stderr.write(`relay: ${error.message}\n`));
      });
    }
  });
  socket.on('close', () => {
    if (!view) return;
    views.delete(view);
    chain.then(() => view.close());
  });
  socket.on('error', () => {});
});

server.listen(0, '127.0.0.1', () => writeFileSync(process.argv[2], String(server.address().port)));
const stop = () => { server.close(); browser.close(); process.exit(0); };
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
