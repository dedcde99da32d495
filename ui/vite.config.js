import { defineConfig } from 'vite';

// The two download hosts come from the build's deployment settings (passed by CMake);
// the page only prints them as diagnostics.
export default defineConfig({
  base: '/',
  define: {
    __PRIMARY_HOST__: JSON.stringify(process.env.QUENLARK_PRIMARY_HOST || 'download.quenlark.example'),
    __MIRROR_HOST__: JSON.stringify(process.env.QUENLARK_MIRROR_HOST || 'mirror.quenlark.example'),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
});
