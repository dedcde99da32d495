// One Chromium (Debian's, never a downloaded build) and the built page served on 127.0.0.1.
import { mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { startStaticServer } from './static_server.mjs';
import { installFakeBridge } from './fake_bridge.mjs';
import { repoRoot, requireFromUi } from './ui_packages.mjs';

const { chromium } = requireFromUi('playwright-core');
export const distDir = resolve(process.env.QUENLARK_UI_DIST || join(repoRoot, 'ui', 'dist'));
export const artifactsDir = resolve(process.env.QUENLARK_UI_ARTIFACTS || join(repoRoot, 'build', 'ui-artifacts'));

const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export async function startSession() {
  const server = await startStaticServer(distDir);
  // Playwright gives every launch a fresh temporary profile.
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: chromiumArgs });
  return {
    server,
    browser,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// Opens the page at the installer's window size. `bridge` (plans per command) injects a fake
// bridge before any page script runs, so the page takes its real, non-preview paths.
// `clock` installs Playwright's clock so timers advance only when the test says so.
// `background: false` runs the page as on a machine without WebGL 2: the software-rendered
// background would otherwise draw a frame for every 16 ms the clock is moved. `renderer` names
// the WebGL renderer as a machine with that one would (Chromium here draws in software).
export async function openPage(
  session,
  { bridge = null, clock = true, background = false, reducedMotion = 'reduce', renderer = null, query = '' } = {},
) {
  const context = await session.browser.newContext({ viewport: { width: 1100, height: 800 }, reducedMotion });
  const page = await context.newPage();
  const logs = [];
  page.on('console', (message) => logs.push({ type: message.type(), text: message.text() }));
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error));
  if (!background) await page.addInitScript(withoutWebGL);
  if (renderer) await page.addInitScript(withRenderer, renderer);
  if (bridge) await page.addInitScript(installFakeBridge, bridge);
  if (clock) {
    // Paused: page timers fire only when the test moves the clock.
    const start = new Date('2026-01-05T09:00:00Z');
    await page.clock.install({ time: start });
    await page.clock.pauseAt(new Date(start.getTime() + 1000));
  }
  await page.goto(session.server.url + query);
  // The start-up ends by labelling the page: the installer's in English (the markup holds the
  // Chinese label), the uninstaller's from empty.
  await page.waitForFunction(() =>
    new URLSearchParams(location.search).has('uninstall')
      ? document.getElementById('btnUninstallConfirm').textContent !== ''
      : document.getElementById('btnNext').textContent === 'Next',
  );
  return { page, context, logs, pageErrors };
}

function withoutWebGL() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return /webgl/.test(type) ? null : getContext.call(this, type, ...rest);
  };
}

function withRenderer(name) {
  const UNMASKED_RENDERER_WEBGL = 0x9246;
  const getParameter = WebGL2RenderingContext.prototype.getParameter;
  WebGL2RenderingContext.prototype.getParameter = function (parameter) {
    return parameter === UNMASKED_RENDERER_WEBGL ? name : getParameter.call(this, parameter);
  };
}

export function artifactPath(...parts) {
  const path = join(artifactsDir, ...parts);
  mkdirSync(dirname(path), { recursive: true });
  return path;
}
