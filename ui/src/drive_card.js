// One drive card of the location step. Letter and label come from the machine, so they are
// set as plain text and never read as markup.
const driveIcon =
  '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" ' +
  'stroke-linejoin="round" aria-hidden="true"><path d="M22 12H2"/>' +
  '<path d="M5.45 5.11 2 12v6a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2v-6l-3.45-6.89A2 2 0 0 0 16.76 4H7.24a2 2 0 0 0-1.79 1.11z"/></svg>';

function span(className, text) {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
}

// Cards act as radio buttons for the keyboard and assistive technology.
export function buildDriveCard({ letter, folder, label, freeText }) {
  const card = document.createElement('div');
  card.className = 'drive-item';
  card.dataset.drive = letter;
  card.setAttribute('role', 'radio');
  card.setAttribute('aria-checked', 'false');
  card.tabIndex = 0;

  const icon = document.createElement('div');
  icon.className = 'drive-icon';
  icon.innerHTML = driveIcon;

  const info = document.createElement('div');
  info.className = 'drive-info';
  info.append(span('drive-letter', folder), span('drive-label', label));

  card.append(icon, info, span('drive-free', freeText));
  return card;
}
