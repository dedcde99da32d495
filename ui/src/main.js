// The page's entry module.
import { startWizard } from './wizard.js';

startWizard();
