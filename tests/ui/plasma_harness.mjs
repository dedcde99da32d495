// A static server on 127.0.0.1 for the plasma test page and Debian's Chromium with WebGL 2 in
// software (SwiftShader), shared by the browser test and the frame-time measurement.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '../../ui/node_modules/playwright-core/index.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const SERVED = [path.join(ROOT, 'ui/src') + path.sep, path.join(ROOT, 'tests/ui/plasma_page.html')];
const TYPES = { '.html': 'text/html', '.js': 'text/javascript' };

function servedFile(url) {
  const file = path.resolve(ROOT, '.' + decodeURIComponent(new URL(url, 'http://x').pathname));
  const allowed = SERVED.some((entry) => (entry.endsWith(path.sep) ? file.startsWith(entry) : file === entry));
  return allowed && fs.existsSync(file) && fs.statSync(file).isFile() ? file : null;
}

export async function startServer() {
  const server = http.createServer((request, response) => {
    const file = servedFile(request.url);
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, pageUrl: `http://127.0.0.1:${server.address().port}/tests/ui/plasma_page.html` };
}

const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
];

export function launchChromium(extraArgs = []) {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: [...CHROMIUM_ARGS, ...extraArgs] });
}

export async function openPlasmaPage(browser, pageUrl, { width, height, deviceScaleFactor = 1 }) {
  const page = await browser.newPage({ viewport: { width, height }, deviceScaleFactor });
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(pageUrl);
  await page.waitForFunction(() => window.pageReady === true);
  return { page, errors };
}
