// Cards and options are not buttons, so Enter and Space are routed to their click handler.
export function clickOnEnterOrSpace(element) {
  element.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    element.click();
  });
}
