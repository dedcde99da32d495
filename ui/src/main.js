// The page's entry module: the installer's wizard, or the uninstaller's steps when the address
// asks for them. The markup loads it async: as a deferred module it held DOMContentLoaded back
// until the page was about to paint, some 200 ms at start-up in WebKitGTK. Async, it may run
// before the markup is parsed, and then waits for it.
import { startWizard } from './wizard.js';
import { startUninstaller, uninstallRequest } from './uninstaller.js';

function start() {
  const request = uninstallRequest(window.location.search);
  if (request) startUninstaller(request);
  else startWizard();
}

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', start, { once: true });
} else {
  start();
}
