// The page's entry module: the installer's wizard, or the uninstaller's steps when the
// address asks for them.
import { startWizard } from './wizard.js';
import { startUninstaller, uninstallRequest } from './uninstaller.js';

const request = uninstallRequest(window.location.search);
if (request) startUninstaller(request);
else startWizard();
