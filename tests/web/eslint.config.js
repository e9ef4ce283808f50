// ESLint's recommended rules over the tests' own scripts and the page's script. Paths are the
// repository's (lint.mjs runs ESLint from its top).
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  // The tests: ES modules run by node, whose page.evaluate callbacks run in the browser beside
  // the page's own WebPage and WebSound and emscripten's GL.
  {
    files: ['tests/web/*.mjs', 'tests/web/eslint.config.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser, WebPage: 'readonly', WebSound: 'readonly',
                 GL: 'readonly' },
    },
  },
  // The page's side of the web layer: classic scripts linked before the module (--pre-js),
  // declaring the globals WebPage (web_page.js) and WebSound (web_audio.js) and reaching
  // emscripten's GL, and (web_audio.js) the module's exports and its heap.
  {
    files: ['platform/web/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      globals: { ...globals.browser, GL: 'readonly', Module: 'readonly', HEAPF32: 'readonly' },
    },
  },
  // The services' scripts, each adding its part to the WebPage that web_page.js declares.
  {
    files: ['platform/web/web_*.js'],
    ignores: ['platform/web/web_page.js'],
    languageOptions: { globals: { WebPage: 'readonly' } },
  },
  // The page's service worker, a classic script of its own.
  {
    files: ['platform/web/service-worker.js'],
    languageOptions: { globals: { ...globals.serviceworker } },
  },
];
