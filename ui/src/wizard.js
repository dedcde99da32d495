// The wizard controller: moves through the six steps, calls the native commands through
// the bridge, shows progress and failures, and ends by launching the application.
import { bindWindowButtons, goToStep, startBackgroundAfterFirstPaint } from './page_frame.js';
import { hasBridgeInPage } from './bridge/presence.js';
import { textIn } from './texts.js';
import { formatBytes } from './format_bytes.js';
import { buildDriveCard } from './drive_card.js';
import { clickOnEnterOrSpace, moveChoiceWithArrows } from './keyboard.js';
import { forgetMoment, forgetProgress, recordMoment, recordProgress } from './page_record.js';

const countdownTickMs = 1000;
const countdownLabelFadeMs = 350;
const completeDelayMs = 600;
const simulationTickMs = 80;
// The install command's soft failure for a drive with too little room, found before the
// download or the extraction or met by a write on a full disk; only its fixed prefix is
// matched, never the numbers or the cause after it.
const noSpacePrefix = 'Not enough disk space: ';
const sampleDrives = [
  { letter: 'C:', label: 'Local Disk', free_bytes: 999999999999 },
  { letter: 'D:', label: 'Local Disk', free_bytes: 999999999999 },
];

let hasBridge = false;
let currentLang = 'en';
let pendingLang = 'en';
let selectedDrive = null;
let installedPath = '';
let countdownTimer = null;
let currentWindow = null;
// A second click on the final button must not repeat its calls while they are under way.
let launchRunning = false;
// Only the latest drive listing may fill the list, so overlapping loads cannot duplicate cards.
let driveLoadNumber = 0;

const byId = (id) => document.getElementById(id);
const progressBar = () => document.querySelector('#progressWrap .progress-bar');
const languageCapsules = () => document.querySelectorAll('#stepLanguage .lang-options .capsule-outline');
const installFolder = (letter) => `${letter}\\Quenlark`;
const errorText = (error) => (error instanceof Error ? error.message : String(error));

// ---- Steps ----


// ---- Texts ----

function lookupText(key) {
  return textIn(currentLang, key);
}

const labelledElements = [
  [() => byId('stepWelcome').querySelector('.title-en'), 'welcomeEn'],
  [() => byId('stepWelcome').querySelector('.title-cn'), 'welcomeCn'],
  [() => byId('stepLanguage').querySelector('.title-en'), 'langEn'],
  [() => byId('stepLanguage').querySelector('.title-cn'), 'langCn'],
  ...[
    ['disclaimerTitleEn', 'disclaimerEn'],
    ['disclaimerTitleCn', 'disclaimerCn'],
    ['disclaimerBody', 'disclaimerBody'],
    ['locationTitleEn', 'locationEn'],
    ['locationTitleCn', 'locationCn'],
    ['btnNext', 'next'],
    ['progressTitleEn', 'progressEn'],
    ['progressTitleCn', 'progressCn'],
    ['completeTitleEn', 'completeEn'],
    ['completeTitleCn', 'completeCn'],
    ['optDesktopLabel', 'desktopShortcut'],
    ['optStartMenuLabel', 'startMenu'],
    ['btnLaunch', 'launch'],
    ['btnDisclaimerBack', 'back'],
    ['btnLocationBack', 'back'],
  ].map(([id, key]) => [() => byId(id), key]),
];

function applyLanguage() {
  for (const [element, key] of labelledElements) {
    // The disclaimer body is the one text that is markup.
    if (key === 'disclaimerBody') element().innerHTML = lookupText(key);
    else element().textContent = lookupText(key);
  }
  const startButton = byId('btnStartInstall');
  const countdownShowing = startButton.classList.contains('counting') || startButton.classList.contains('transitioning');
  if (!countdownShowing) byId('btnStartInstallText').textContent = lookupText('startInstall');
  updateInstallPathHint();
}

// ---- Countdown ----

function stopCountdown() {
  if (countdownTimer !== null) clearInterval(countdownTimer);
  countdownTimer = null;
}

function startCountdown() {
  const button = byId('btnStartInstall');
  const label = byId('btnStartInstallText');
  let remaining = 3;
  button.disabled = true;
  button.classList.remove('ready', 'transitioning');
  button.classList.add('counting');
  label.textContent = String(remaining);
  forgetMoment('btnStartInstall usable');
  stopCountdown();
  countdownTimer = setInterval(() => {
    remaining -= 1;
    if (remaining > 0) {
      label.textContent = String(remaining);
      return;
    }
    stopCountdown();
    button.classList.replace('counting', 'transitioning');
    setTimeout(() => {
      button.classList.replace('transitioning', 'ready');
      label.textContent = lookupText('startInstall');
      button.disabled = false;
      recordMoment('btnStartInstall usable');
    }, countdownLabelFadeMs);
  }, countdownTickMs);
}

// ---- Language ----

function markLanguageCapsule(lang) {
  for (const capsule of languageCapsules()) {
    const active = capsule.dataset.lang === lang;
    capsule.classList.toggle('active', active);
    capsule.setAttribute('aria-pressed', String(active));
  }
}

function onLanguageCapsule(event) {
  pendingLang = event.currentTarget.dataset.lang;
  markLanguageCapsule(pendingLang);
}

function onLanguageOk() {
  if (!pendingLang) return;
  if (!goToStep('stepLanguage', 'stepDisclaimer', 'up')) return;
  currentLang = pendingLang;
  applyLanguage();
  startCountdown();
}

function onDisclaimerBack() {
  if (!goToStep('stepDisclaimer', 'stepLanguage', 'down')) return;
  stopCountdown();
  markLanguageCapsule(pendingLang);
}

// ---- Drives ----

function setCardSelected(card, selected) {
  card.classList.toggle('selected', selected);
  card.setAttribute('aria-checked', String(selected));
}

function createDriveItem(letter, label, freeBytes) {
  const card = buildDriveCard({
    letter,
    folder: installFolder(letter),
    label,
    freeText: `${formatBytes(freeBytes)} ${lookupText('freeSpace')}`,
  });
  card.addEventListener('click', () => {
    for (const other of document.querySelectorAll('.drive-item')) setCardSelected(other, false);
    setCardSelected(card, true);
    selectedDrive = letter;
    byId('btnNext').disabled = false;
    updateInstallPathHint();
  });
  clickOnEnterOrSpace(card);
  return card;
}

async function listDrives() {
  if (!hasBridge) return sampleDrives;
  const { invoke } = await import('./bridge/core.js');
  return invoke('get_available_drives');
}

async function loadDrives() {
  const list = byId('driveList');
  const loadNumber = ++driveLoadNumber;
  list.replaceChildren();
  try {
    const drives = await listDrives();
    if (loadNumber !== driveLoadNumber) return;
    if (!Array.isArray(drives)) throw new Error(`not a list: ${JSON.stringify(drives)}`);
    for (const drive of drives) list.append(createDriveItem(drive.letter, drive.label, drive.free_bytes));
  } catch (error) {
    console.error('Failed to get drives:', error);
  }
}

function updateInstallPathHint() {
  const hint = byId('installPathHint');
  if (!selectedDrive) {
    hint.replaceChildren();
    return;
  }
  const path = document.createElement('span');
  path.textContent = installFolder(selectedDrive);
  hint.replaceChildren(`${lookupText('installPathLabel')}: `, path);
}

function onStartInstall() {
  if (!goToStep('stepDisclaimer', 'stepLocation', 'up')) return;
  loadDrives();
}

function forgetDrive() {
  selectedDrive = null;
  byId('btnNext').disabled = true;
  updateInstallPathHint();
}

function onLocationBack() {
  if (!goToStep('stepLocation', 'stepDisclaimer', 'down')) return;
  forgetDrive();
  startCountdown();
}

// From a disk-space failure back to the drive choice, with the list read afresh since the
// free space may have changed meanwhile.
function onErrorBack() {
  if (!goToStep('stepProgress', 'stepLocation', 'down')) return;
  forgetDrive();
  loadDrives();
}

function onNext() {
  if (!selectedDrive) return;
  if (!goToStep('stepLocation', 'stepProgress', 'up')) return;
  runInstall();
}

// ---- Installation ----

function showProgress(percentText) {
  byId('progressFill').style.width = percentText;
  byId('progressPercent').textContent = percentText;
  progressBar().setAttribute('aria-valuenow', String(parseFloat(percentText) || 0));
}

function mainDownloadUrl(lang) {
  const host = lang === 'zh' ? __MIRROR_HOST__ : __PRIMARY_HOST__;
  return `https://${host}/quenlark-desktop.zip`;
}

function onProgressEvent(event) {
  const percent = event.payload;
  const status = lookupText(percent < 100 ? 'progressDownloading' : 'progressExtracting');
  showProgress(`${percent}%`);
  byId('progressText').textContent = status;
  recordProgress(percent, status);
}

async function installThroughBridge() {
  let unlisten = null;
  try {
    const { listen } = await import('./bridge/event.js');
    unlisten = await listen('install-progress', onProgressEvent);
    const { invoke } = await import('./bridge/core.js');
    const result = await invoke('install_app', { driveLetter: selectedDrive, language: currentLang });
    stopListening(unlisten);
    unlisten = null;
    if (result.success === true) {
      showProgress('100%');
      installedPath = result.install_path;
      setTimeout(() => goToStep('stepProgress', 'stepComplete', 'up'), completeDelayMs);
    } else {
      const noSpace = typeof result.error === 'string' && result.error.startsWith(noSpacePrefix);
      showInstallError(result.error || 'Unknown error', noSpace);
    }
  } catch (error) {
    if (unlisten) stopListening(unlisten);
    showInstallError(errorText(error));
  }
}

function stopListening(unlisten) {
  Promise.resolve()
    .then(unlisten)
    .catch((error) => console.error('Unlisten failed:', error));
}

function runInstall() {
  byId('progressWrap').style.display = 'flex';
  byId('installError').style.display = 'none';
  showProgress('0%');
  byId('progressText').textContent = lookupText('progressDownloading');
  forgetProgress();
  console.log('[Quenlark Installer] Language:', currentLang);
  console.log('[Quenlark Installer] Main download URL:', mainDownloadUrl(currentLang));
  if (!hasBridge) {
    simulateInstall();
    return;
  }
  installThroughBridge();
}

// Only a drive without room gets its own sentence and a way back to another drive; every
// other cause keeps the one sentence, the detail going to the console.
function showInstallError(detail, noSpace = false) {
  byId('progressWrap').style.display = 'none';
  byId('installError').style.display = 'flex';
  byId('installErrorText').textContent = lookupText(noSpace ? 'installNoSpace' : 'installFailed');
  byId('btnRetry').textContent = lookupText('retry');
  const back = byId('btnErrorBack');
  back.textContent = lookupText('back');
  back.hidden = !noSpace;
  console.error('Install error:', detail);
}

function simulateInstall() {
  let value = 0;
  const timer = setInterval(() => {
    value = Math.min(100, value + 2 + 3 * Math.random());
    byId('progressFill').style.width = `${value}%`;
    byId('progressPercent').textContent = `${Math.round(value)}%`;
    progressBar().setAttribute('aria-valuenow', String(Math.round(value)));
    if (value < 100) return;
    clearInterval(timer);
    setTimeout(() => goToStep('stepProgress', 'stepComplete', 'up'), completeDelayMs);
  }, simulationTickMs);
}

// ---- Completion ----

function onShortcutOption(event) {
  const option = event.currentTarget;
  const checked = option.classList.toggle('checked');
  option.setAttribute('aria-checked', String(checked));
}

async function createShortcuts(invoke) {
  const error = byId('shortcutError');
  try {
    await invoke('create_shortcuts', {
      installPath: installedPath,
      createDesktop: byId('optDesktop').classList.contains('checked'),
      createStartMenu: byId('optStartMenu').classList.contains('checked'),
    });
    error.style.display = 'none';
  } catch (failure) {
    console.error('Shortcut creation failed:', failure);
    error.textContent = lookupText('shortcutFailed') + errorText(failure);
    error.style.display = 'block';
  }
}

async function onLaunch() {
  if (!hasBridge || !installedPath || launchRunning) return;
  launchRunning = true;
  try {
    const { invoke } = await import('./bridge/core.js');
    await createShortcuts(invoke);
    await invoke('launch_app', { installPath: installedPath });
    await currentWindow.close();
  } catch (error) {
    console.error('Launch failed:', error);
  } finally {
    launchRunning = false;
  }
}

// ---- Start-up ----


function wireHandlers() {
  byId('btnGo').addEventListener('click', () => goToStep('stepWelcome', 'stepLanguage', 'up'));
  for (const capsule of languageCapsules()) capsule.addEventListener('click', onLanguageCapsule);
  byId('btnLangOk').addEventListener('click', onLanguageOk);
  byId('btnDisclaimerBack').addEventListener('click', onDisclaimerBack);
  byId('btnStartInstall').addEventListener('click', onStartInstall);
  byId('btnLocationBack').addEventListener('click', onLocationBack);
  byId('btnNext').addEventListener('click', onNext);
  moveChoiceWithArrows(byId('driveList'));
  byId('btnRetry').addEventListener('click', runInstall);
  byId('btnErrorBack').addEventListener('click', onErrorBack);
  for (const id of ['optDesktop', 'optStartMenu']) {
    byId(id).addEventListener('click', onShortcutOption);
    clickOnEnterOrSpace(byId(id));
  }
  byId('btnLaunch').addEventListener('click', onLaunch);
}


export async function startWizard() {
  startBackgroundAfterFirstPaint();
  hasBridge = hasBridgeInPage();
  if (hasBridge) {
    try {
      currentWindow = await bindWindowButtons();
    } catch (error) {
      console.error('Window handle unavailable:', error);
    }
  }
  wireHandlers();
  applyLanguage();
}
