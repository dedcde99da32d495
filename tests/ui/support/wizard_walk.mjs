// Moves through the wizard with the mouse, advancing Playwright's clock past each timer.
export const transitionMs = 500;
export const countdownMs = 3350;

export const activeStep = (page) => page.evaluate(() => document.querySelector('.step.active')?.id);
export const text = (page, selector) => page.locator(selector).innerText();
export const consoleLines = (logs) => logs.map(({ text }) => text);

export async function toLanguage(page) {
  await page.click('#btnGo');
  await page.clock.runFor(transitionMs);
}

export async function toDisclaimer(page, lang = 'en') {
  await toLanguage(page);
  await page.click(`#stepLanguage [data-lang="${lang}"]`);
  await page.click('#btnLangOk');
  await page.clock.runFor(transitionMs);
}

export async function toLocation(page, lang = 'en') {
  await toDisclaimer(page, lang);
  await page.clock.runFor(countdownMs - transitionMs);
  await page.click('#btnStartInstall');
  await page.clock.runFor(transitionMs);
}

export async function toProgress(page, { lang = 'en', drive = 'C:' } = {}) {
  await toLocation(page, lang);
  await page.click(`.drive-item[data-drive="${drive}"]`);
  await page.click('#btnNext');
  await page.clock.runFor(transitionMs);
}
