// Placeholder entry until the wizard controller lands.
console.log('[Quenlark Installer] page loaded');
