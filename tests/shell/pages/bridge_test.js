// Exercises the bridge from the page side. Every outcome is printed by the harness's
// "report" command as "PASS name" or "FAIL name: detail", then "DONE <failures>".
// After that, keys from the outside test drive the second phase: "d" reports the files
// dropped, "z" the zoom state, "c" starts a long task and closes the window.
const bridge = window.__QUENLARK_BRIDGE__;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let failures = 0;

function report(text) {
  document.getElementById('log').textContent += text + '\n';
  return bridge.invoke('report', { text });
}

async function check(name, body) {
  try {
    const problem = await body();
    if (problem) throw new Error(problem);
    await report(`PASS ${name}`);
  } catch (error) {
    failures++;
    await report(`FAIL ${name}: ${error && error.message ? error.message : JSON.stringify(error)}`);
  }
}

// Settles a promise into {ok, value} so that expectations can compare both outcomes.
const settle = (promise) => promise.then((value) => ({ ok: value }), (error) => ({ error }));
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const calls = [
  ['echo resolves', 'echo', { text: 'hi' }, { ok: { text: 'hi' } }],
  ['extra members are ignored', 'echo', { text: 'hi', other: 1 }, { ok: { text: 'hi' } }],
  ['missing key', 'echo', {}, { error: 'invalid args `text` for command `echo`: command echo missing required key text' }],
  ['arguments not an object', 'echo', [1], { error: 'invalid args `text` for command `echo`: command echo missing required key text' }],
  ['integer for a string', 'echo', { text: 1 }, { error: 'invalid args `text` for command `echo`: invalid type: integer `1`, expected a string' }],
  ['null for a string', 'echo', { text: null }, { error: 'invalid args `text` for command `echo`: invalid type: null, expected a string' }],
  ['float for a string', 'echo', { text: 1.5 }, { error: 'invalid args `text` for command `echo`: invalid type: floating point `1.5`, expected a string' }],
  ['integer for a boolean', 'pair', { name: 'a', flag: 1 }, { error: 'invalid args `flag` for command `pair`: invalid type: integer `1`, expected a boolean' }],
  ['first failing key only', 'pair', {}, { error: 'invalid args `name` for command `pair`: command pair missing required key name' }],
  ['bytes payload', 'echo', new Uint8Array([1, 2]), { error: 'invalid args `text` for command `echo`: command echo expected a value for key text but the IPC call used a bytes payload' }],
  ['ArrayBuffer payload', 'echo', new ArrayBuffer(2), { error: 'invalid args `text` for command `echo`: command echo expected a value for key text but the IPC call used a bytes payload' }],
  ['a function is not sent', 'echo', { text: () => 1 }, { error: 'invalid args `text` for command `echo`: command echo missing required key text' }],
  ['a DOM node travels as JSON', 'echo', { text: 'n', node: document.body }, { ok: { text: 'n' } }],
  ['command failure rejects with its text', 'fail', {}, { error: 'failed on purpose' }],
  ['name differing in case', 'Echo', { text: 'x' }, { error: 'Command Echo not found' }],
  ['unknown command', 'install_app', { driveLetter: 'C:', language: 'en' }, { error: 'Command install_app not found' }],
  ['resize refused', 'window|set_size', { width: 10 }, { error: 'Command window|set_size not allowed by ACL' }],
  ['move refused', 'window|set_position', {}, { error: 'Command window|set_position not allowed by ACL' }],
  ['hide refused', 'window|hide', {}, { error: 'Command window|hide not allowed by ACL' }],
  ['unknown group refused', 'shell|execute', {}, { error: 'Command shell|execute not allowed by ACL' }],
  ['inner size', 'window|inner_size', {}, { ok: { width: 1100, height: 800 } }],
  ['title', 'window|title', {}, { ok: 'Quenlark Installer' }],
  ['frameless', 'window|is_decorated', {}, { ok: false }],
  ['not resizable', 'window|is_resizable', {}, { ok: false }],
  ['scale factor', 'window|scale_factor', {}, { ok: 1 }],
  ['version', 'app|version', {}, { ok: '0.1.0' }],
  ['identifier', 'app|identifier', {}, { ok: 'com.quenlark.installer' }],
  ['path join', 'path|join', { paths: ['a', 'b', '../c'] }, { ok: 'a/c' }],
  ['permitted but unavailable', 'window|activity_name', {}, { error: 'Operation window|activity_name is not available on this platform' }],
];

async function callTable() {
  for (const [name, command, args, expected] of calls) {
    await check(name, async () => {
      const outcome = await settle(bridge.invoke(command, args));
      return same(outcome, expected) ? null : `got ${JSON.stringify(outcome)}`;
    });
  }
  await check('circular arguments reject', async () => {
    const loop = {};
    loop.self = loop;
    const outcome = await settle(bridge.invoke('echo', loop));
    return outcome.error && /circular|cyclic/i.test(String(outcome.error)) ? null : `got ${JSON.stringify(outcome)}`;
  });
}

async function callKey() {
  await check('a call with the wrong key runs nothing', async () => {
    const channel = window.webkit.messageHandlers.quenlark;
    const forged = JSON.stringify({ key: '0'.repeat(64), name: 'count', args: {} });
    const reply = JSON.parse(await channel.postMessage(forged));
    const keyless = JSON.parse(await channel.postMessage(JSON.stringify({ name: 'count', args: {} })));
    const notText = JSON.parse(await channel.postMessage({ name: 'count' }));
    const counted = await bridge.invoke('count', {});
    if (reply.ok || keyless.ok || notText.ok) return 'a forged call was answered';
    if (reply.error !== 'Call refused: wrong call key') return `got ${JSON.stringify(reply)}`;
    return counted === 1 ? null : `count ran ${counted - 1} extra times`;
  });
  await check('the key is not visible to page scripts', async () => {
    const texts = [String(bridge.invoke), String(bridge.listen)];
    for (const name of Object.getOwnPropertyNames(window)) {
      try {
        if (typeof window[name] === 'string') texts.push(window[name]);
      } catch (_) { /* a getter that throws */ }
    }
    return texts.some((text) => /[0-9a-f]{64}/.test(text)) ? 'key found' : null;
  });
}

async function events() {
  await check('events arrive complete and in order', async () => {
    const received = [];
    const unlisten = await bridge.listen('burst', (event) => received.push(event));
    const total = 5000;
    await bridge.invoke('emit_burst', { event: 'burst', count: total });
    for (let waited = 0; received.length < total && waited < 10000; waited += 20) await sleep(20);
    unlisten();
    if (received.length !== total) return `received ${received.length} of ${total}`;
    for (let i = 0; i < total; i++) {
      if (received[i].event !== 'burst' || received[i].payload !== i) return `event ${i} is ${JSON.stringify(received[i])}`;
    }
    return null;
  });
  await check('an event emitted before listening is not seen', async () => {
    await bridge.invoke('emit_burst', { event: 'early', count: 3 });
    await sleep(100);
    const received = [];
    const unlisten = await bridge.listen('early', (event) => received.push(event));
    await sleep(200);
    unlisten();
    return received.length === 0 ? null : `received ${received.length}`;
  });
  await check('unlisten removes exactly one handler', async () => {
    const first = [];
    const second = [];
    const unlistenFirst = await bridge.listen('pair-event', (event) => first.push(event.payload));
    const unlistenSecond = await bridge.listen('pair-event', (event) => second.push(event.payload));
    unlistenFirst();
    await bridge.invoke('event|emit', { event: 'pair-event', payload: { n: 7 } });
    await sleep(200);
    unlistenSecond();
    await bridge.invoke('event|emit', { event: 'pair-event', payload: { n: 8 } });
    await sleep(200);
    return first.length === 0 && same(second, [{ n: 7 }]) ? null : `first ${JSON.stringify(first)} second ${JSON.stringify(second)}`;
  });
}

// A refused frame load leaves an empty same-origin document, or no frame at all (the
// engine itself refuses "file:" under another origin); a cross-origin document means it
// navigated.
function frameLoaded(frame) {
  const view = frame.contentWindow;
  if (view === null) return false;
  try {
    return view.location.href !== 'about:blank';
  } catch (_) {
    return true;
  }
}

// Adds the frames, waits, and lists what loaded or ran in them.
function framesThatLoaded(frames, wait) {
  return new Promise((resolve) => {
    const seen = [];
    const onMessage = (event) => seen.push(String(event.data));
    window.addEventListener('message', onMessage);
    const added = frames.map((attributes) => {
      const frame = document.createElement('iframe');
      Object.assign(frame, attributes);
      document.body.appendChild(frame);
      return [attributes.src || 'srcdoc', frame];
    });
    setTimeout(() => {
      window.removeEventListener('message', onMessage);
      const loaded = added.filter(([, frame]) => frameLoaded(frame)).map(([name]) => `${name} loaded`);
      resolve([...seen, ...loaded]);
    }, wait);
  });
}

async function navigation() {
  // The outside test writes a local page whose script would post "file ran".
  const localPage = new URLSearchParams(location.search).get('probe') || 'file:///etc/hostname';
  await check('frames outside the private origin do not load', async () => {
    const problems = await framesThatLoaded([
      { srcdoc: "<script>parent.postMessage('srcdoc ran', '*')<\/script>" },
      { src: "data:text/html,<script>parent.postMessage('data ran', '*')<\/script>" },
      { src: localPage },
      { src: 'https://example.invalid/' },
    ], 1000);
    return problems.length ? problems.join('; ') : null;
  });
  await check('no new window', async () => {
    const opened = window.open('quenlark://app/index.html');
    return opened === null ? null : 'window.open returned a window';
  });
  await check('the page does not navigate away', async () => {
    const before = location.href;
    for (const target of ['https://example.invalid/', 'file:///etc/hostname', 'about:blank']) {
      location.href = target;
      await sleep(300);
    }
    return location.href === before ? null : `now at ${location.href}`;
  });
}

// Files dropped on the page: the drop zone takes them as any page would; elsewhere nothing
// handles the drop, so the engine's own default (opening the file) is what the shell refuses.
const drops = { entered: false, dropped: [], start: location.href };

function watchDrops() {
  document.addEventListener('dragenter', () => { drops.entered = true; });
  const zone = document.getElementById('dropZone');
  zone.addEventListener('dragover', (event) => event.preventDefault());
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    drops.dropped.push(event.dataTransfer.types.includes('text/uri-list') ? 'uri-list' : 'other');
  });
}

async function secondPhase(event) {
  if (event.key === 'd') {
    const stayed = location.href === drops.start ? 'yes' : 'no';
    await report(`DROP entered=${drops.entered} dropped=${drops.dropped.join(',')} stayed=${stayed}`);
  } else if (event.key === 'z') {
    await report(`ZOOM innerWidth=${window.innerWidth} innerHeight=${window.innerHeight} dpr=${window.devicePixelRatio}`);
  } else if (event.key === 'c') {
    bridge.invoke('sleep', {});
    await report('CLOSING');
    await bridge.invoke('window|close', {});
  }
}

async function main() {
  if (!bridge) {
    document.title = 'no bridge';
    return;
  }
  await callTable();
  await callKey();
  await events();
  await navigation();
  watchDrops();
  window.addEventListener('keydown', secondPhase);
  await report(`DONE ${failures}`);
}

main();
