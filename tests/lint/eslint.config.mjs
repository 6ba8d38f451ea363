// ESLint over the project's JavaScript: the companion page (site/), the browser tests and the Node
// scripts. scripts/check runs it from the repository root:
//   tests/lint/node_modules/.bin/eslint --config tests/lint/eslint.config.mjs
import js from '@eslint/js';
import globals from 'globals';

const FILES = ['site/**/*.js', 'site/**/*.mjs', 'tests/browser/**/*.mjs', 'scripts/lib/**/*.mjs'];

export default [
  {
    ignores: ['**/node_modules/**', 'build/**', 'dist/**'],
  },
  {
    files: FILES,
    ...js.configs.recommended,
  },
  {
    files: FILES,
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      // Mistakes the recommended set lets through.
      // A rest pattern may leave out the members it names ({ instance, ...item }).
      'no-unused-vars': ['error', { argsIgnorePattern: '^_', caughtErrors: 'none', ignoreRestSiblings: true }],
      'no-var': 'error',
      'prefer-const': 'error',
      eqeqeq: ['error', 'always', { null: 'ignore' }],
      'no-implicit-globals': 'error',
    },
  },
  // The page runs in the browser. Its modules import what they use.
  {
    files: ['site/**/*.mjs', 'site/**/*.js'],
    languageOptions: { ecmaVersion: 2023, sourceType: 'module', globals: { ...globals.browser } },
  },
  // Today's page is three classic scripts that share top-level names through their load order
  // (plugin_client.js, preset_cards.js, then app.js): each file's own names are globals the others
  // use. This block goes when the page becomes modules.
  {
    files: ['site/bakkesmod/plugin_client.js', 'site/bakkesmod/preset_cards.js', 'site/bakkesmod/app.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        call_plugin: 'readonly', decode_json: 'readonly', error_text: 'readonly', describe_failure: 'readonly',
        GAME_NOT_LOADED: 'readonly', GAME_NO_ANSWER: 'readonly',
        node: 'readonly', render_card: 'readonly', fill_card_body: 'readonly', preset_text: 'readonly',
      },
    },
    rules: {
      'no-unused-vars': ['error', { vars: 'local', caughtErrors: 'none' }],
      'no-implicit-globals': 'off',
      'no-redeclare': ['error', { builtinGlobals: false }],
      // preset_text strips control characters from a name on purpose.
      'no-control-regex': 'off',
    },
  },
  // The tests and scripts run in Node; the functions the tests hand to the browser (page.evaluate)
  // run in the page, so the browser's names are known there too.
  {
    files: ['tests/browser/**/*.mjs', 'scripts/lib/**/*.mjs'],
    languageOptions: { ecmaVersion: 2023, sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
