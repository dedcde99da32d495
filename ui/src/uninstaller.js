// The uninstaller's steps: a confirmation naming the folder, the removal, and the end. The
// page may call only the uninstall command and the window's own operations.
import { hasBridgeInPage } from './bridge/presence.js';
import { bindWindowButtons, goToStep, goToStepWhenSettled, startBackgroundAfterFirstPaint } from './page_frame.js';
import { recordMoment } from './page_record.js';
import { textIn } from './texts.js';

const byId = (id) => document.getElementById(id);
const errorText = (error) => (error instanceof Error ? error.message : String(error));

let lang = 'en';
let currentWindow = null;
// Retry and a second press of Remove must not start a removal while one runs.
let removing = false;

// The address names the mode, the recorded language and the folder: "?uninstall&lang=zh&folder=…".
export function uninstallRequest(search) {
  const params = new URLSearchParams(search);
  if (!params.has('uninstall')) return null;
  return { lang: params.get('lang') === 'zh' ? 'zh' : 'en', folder: params.get('folder') || '' };
}

function closeWindow() {
  if (!currentWindow) return;
  currentWindow.close().catch((error) => console.error('Close failed:', error));
}

function applyTexts(folder) {
  const text = (key) => textIn(lang, key);
  document.documentElement.lang = lang === 'zh' ? 'zh-CN' : 'en';
  // Split and joined, not replaced: a replacement string would expand "$&" in a folder's name.
  byId('uninstallConfirmTitle').textContent = text('uninstallConfirm').split('{folder}').join(folder);
  byId('uninstallFolder').textContent = folder;
  byId('btnUninstallCancel').textContent = text('cancel');
  byId('btnUninstallConfirm').textContent = text('uninstall');
  byId('uninstallProgressTitle').textContent = text('uninstallProgress');
  byId('uninstallProgressText').textContent = text('uninstallRemoving');
  byId('uninstallErrorText').textContent = text('uninstallFailed');
  byId('btnUninstallRetry').textContent = text('retry');
  byId('uninstallDoneTitle').textContent = text('uninstallDone');
  byId('btnUninstallClose').textContent = text('close');
}

function showRemoving() {
  byId('uninstallProgressWrap').style.display = 'flex';
  byId('uninstallError').style.display = 'none';
}

// The engine's message names the file that resisted ("Cannot remove PATH: reason").
function showResisting(detail) {
  byId('uninstallProgressWrap').style.display = 'none';
  byId('uninstallError').style.display = 'flex';
  byId('uninstallErrorFile').textContent = detail;
  byId('btnUninstallRetry').focus();
}

async function removeInstallation() {
  if (removing) return;
  removing = true;
  showRemoving();
  try {
    const { invoke } = await import('./bridge/core.js');
    await invoke('uninstall_app');
    recordMoment('uninstall answered');
    await goToStepWhenSettled('stepUninstallProgress', 'stepUninstallDone', 'up');
  } catch (error) {
    showResisting(errorText(error));
  } finally {
    removing = false;
  }
}

function onConfirm() {
  if (!goToStep('stepUninstallConfirm', 'stepUninstallProgress', 'up')) return;
  removeInstallation();
}

// The installer's first step is the page's default; the uninstaller starts on its own.
function showFirstStep() {
  const welcome = byId('stepWelcome');
  welcome.classList.remove('active');
  welcome.inert = true;
  const confirm = byId('stepUninstallConfirm');
  confirm.inert = false;
  confirm.classList.add('active');
  byId('btnUninstallConfirm').focus();
}

export async function startUninstaller(request) {
  lang = request.lang;
  startBackgroundAfterFirstPaint();
  applyTexts(request.folder);
  showFirstStep();
  if (hasBridgeInPage()) {
    try {
      currentWindow = await bindWindowButtons();
    } catch (error) {
      console.error('Window handle unavailable:', error);
    }
  }
  byId('btnUninstallCancel').addEventListener('click', closeWindow);
  byId('btnUninstallConfirm').addEventListener('click', onConfirm);
  byId('btnUninstallRetry').addEventListener('click', removeInstallation);
  byId('btnUninstallClose').addEventListener('click', closeWindow);
}
