// What every page of the window shares: the step transitions, the window's own buttons and
// the animated background.
import { startPlasmaBackground } from './plasma.js';
import { recordMoment } from './page_record.js';

const transitionMs = 500;
let isTransitioning = false;
// Resolves when the running move has ended.
let settled = Promise.resolve();
const byId = (id) => document.getElementById(id);

// Returns whether the move happened: a request made while another move runs is dropped, and
// the caller then skips its other effects so nothing runs behind a step that stays on screen.
export function goToStep(fromId, toId, direction = 'up') {
  if (isTransitioning) return false;
  const from = byId(fromId);
  const to = byId(toId);
  if (!from || !to) return false;
  isTransitioning = true;
  from.classList.remove('active');
  from.classList.add(direction === 'up' ? 'exit-up' : 'exit-down');
  from.inert = true;
  to.inert = false;
  to.classList.add('active');
  to.focus({ preventScroll: true });
  recordMoment(`${toId} shown`);
  settled = new Promise((resolve) => setTimeout(() => {
    from.classList.remove('exit-up', 'exit-down');
    isTransitioning = false;
    resolve();
  }, transitionMs));
  return true;
}

// For a move the page itself makes when work ends: the work can end while the move that
// started it still runs, and goToStep would then drop this one and leave the step on screen.
export async function goToStepWhenSettled(fromId, toId, direction = 'up') {
  while (isTransitioning) await settled;
  return goToStep(fromId, toId, direction);
}

export async function bindWindowButtons() {
  const { getCurrentWindow } = await import('./bridge/window.js');
  const currentWindow = getCurrentWindow();
  byId('btnMinimize').addEventListener('click', () => {
    currentWindow.minimize().catch((error) => console.error('Minimize failed:', error));
  });
  byId('btnClose').addEventListener('click', () => {
    currentWindow.close().catch((error) => console.error('Close failed:', error));
  });
  return currentWindow;
}

// The background's set-up (a WebGL context and its shader) costs a few hundred milliseconds
// with a software renderer, so it waits until the wizard has been painted once: the steps
// show at once and the decoration follows a frame later. A hidden page starts it when shown.
export function startBackgroundAfterFirstPaint() {
  requestAnimationFrame(() => setTimeout(() => {
    try {
      // The background's own defaults are the page's settings.
      if (startPlasmaBackground(byId('plasmaBg'))) document.documentElement.classList.add('software-rendering');
    } catch (error) {
      // The background is decoration; the wizard works on the plain colour without it.
      console.error('Background failed to start:', error);
    }
  }));
}
