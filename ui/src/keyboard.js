// Cards and options are not buttons, so Enter and Space are routed to their click handler.
export function clickOnEnterOrSpace(element) {
  element.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    element.click();
  });
}

// In a radio group the arrow keys move the choice to the next or previous radio, wrapping
// around, as native radio buttons do.
const arrowSteps = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };

export function moveChoiceWithArrows(group) {
  group.addEventListener('keydown', (event) => {
    const step = arrowSteps[event.key];
    const radios = [...group.querySelectorAll('[role="radio"]')];
    const at = radios.indexOf(document.activeElement);
    if (!step || at < 0) return;
    event.preventDefault();
    const next = radios[(at + step + radios.length) % radios.length];
    next.focus();
    next.click();
  });
}
