// What the end-to-end driver needs to see the page as a person would: the step on screen, its
// visible text, and where each visible control sits (by id, or by language or drive for the
// capsules and cards), so that it can click there; and the page's own record of what it showed
// when, for checks that must not depend on when the driver looked. The body of an async
// function; read two animation frames later, when the frame that shows it has been drawn.
await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
const step = document.querySelector('.step.active');
const controls = {};
for (const el of document.querySelectorAll('[id], [data-lang], [data-drive]')) {
  const box = el.getBoundingClientRect();
  if (box.width === 0 || box.height === 0 || el.closest('[inert]')) continue;
  const key = el.dataset.drive ? 'drive ' + el.dataset.drive : el.dataset.lang ? 'lang ' + el.dataset.lang : el.id;
  controls[key] = { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2),
                    disabled: el.disabled === true, classes: el.getAttribute('class') || '' };
}
return JSON.stringify({ step: step ? step.id : null, text: step ? step.innerText : '', controls,
                        record: globalThis.quenlarkPageRecord ?? null });
