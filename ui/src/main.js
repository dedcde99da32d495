// The page's entry module. The markup loads it async: as a deferred module it held
// DOMContentLoaded back until the page was about to paint, some 200 ms at start-up in WebKitGTK.
// Async, it may run before the markup is parsed, and then waits for it.
import { startWizard } from './wizard.js';

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', () => startWizard(), { once: true });
} else {
  startWizard();
}
