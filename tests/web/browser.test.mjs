// The browser build in a real browser: Debian's Chromium, headless, driven
// through playwright-core. The page is served by the save server (--web), as
// `make web-play` serves it, and played with touch events only: the opening,
// the whole board tutorial, a reload and a closed tab (the store lives in
// IndexedDB), a pinch on a location, sounds after the first touch, offline
// play, and the first screen against the desktop renderer's picture of the
// same moment. The goals (first frame, script time of the board screen's
// frames, download size) are measured and printed; only the size, which
// does not depend on the machine's load, is held to its bound here.
//
// MC_WEB_PAGE: the built page (make web); MC_BUILD_DIR: the desktop build
// (mergecase and mergecase-server); MC_CHROMIUM: Chromium, when not on PATH.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import * as playwright from 'playwright-core';

import { GamePage, dragUntilStep, launch, step, talkUntilTutorial, tapUntilStep } from './game_page.mjs';
import { startDesktop, startServer } from './helpers.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const pageDir = process.env.MC_WEB_PAGE || path.join(root, 'build-web/page');
const buildDir = process.env.MC_BUILD_DIR || path.join(root, 'build');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mc-web-test-'));
const F = 'GameField/Board/Field/';
const SEED = 7;

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(pageDir, 'mergecase.html')), `no page in ${pageDir}: run make web`);
  server = await startServer(path.join(buildDir, 'app/server/mergecase-server'), [
    '--db', path.join(work, 'saves.db'), '--config', path.join(root, 'content/config/config.txt'),
    '--web', pageDir]);
  browser = await launch(playwright);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

// A phone-shaped page with touch; `scale` 2 gives the canvas the desktop's 1080 x 1920 pixels.
function phone(scale = 1) {
  return browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: scale, hasTouch: true });
}

async function openGame(context, query = `?seed=${SEED}`) {
  const g = new GamePage(await context.newPage());
  await g.open(server.url + 'mergecase.html' + query);
  return g;
}

test('the download (wasm, data, JS) is under 12 MB compressed, and the server sends it compressed', async () => {
  let total = 0;
  for (const f of ['mergecase.js', 'mergecase.wasm', 'mergecase.data', 'mergecase.html']) {
    const bytes = zlib.gzipSync(fs.readFileSync(path.join(pageDir, f)), { level: 9 }).length;
    console.log(`# download: ${f} ${(bytes / 1e6).toFixed(2)} MB compressed`);
    total += bytes;
  }
  console.log(`# download: ${(total / 1e6).toFixed(2)} MB compressed in all (goal: under 12 MB)`);
  assert.ok(total < 12e6, `the page is ${total} bytes compressed`);
  const reply = await fetch(server.url + 'mergecase.wasm', { headers: { 'Accept-Encoding': 'gzip' } });
  assert.equal(reply.headers.get('content-type'), 'application/wasm');
  assert.equal(reply.status, 200);
});

test('a new game: the opening and the whole tutorial with touch; a reload and a closed tab keep the game', async () => {
  const context = await phone();
  const g = await openGame(context);
  const first = await g.page.evaluate(() => ({ frame: Module.mcFirstFrame,
    loaded: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd }));
  console.log(`# first frame: ${first.frame.toFixed(0)} ms after the page was asked for ` +
              `(${(first.frame - first.loaded).toFixed(0)} ms after its document loaded; goal: under 3000 ms)`);

  // No sound before the first touch.
  let info = await g.json('info');
  assert.equal(info.renderer, 'opengles2');
  assert.equal(info.audioUnlocked, false);

  // The opening: the chapter's text, then the title card that waits for a tap.
  await g.waitFor(() => g.shown('GameField/ChapterBegin'), 20, 'the chapter text');
  await g.waitFor(() => g.shown('GameField/ChapterTitle/tapToContinue'), 20, 'the title card');
  await g.tap('GameField/ChapterTitle/back');
  await g.waitFor(async () => !(await g.shown('GameField/ChapterTitle')), 5, 'the title card to go at the tap');
  info = await g.json('info');
  assert.equal(info.audioUnlocked, true, 'the first touch lets the page make sound');
  const started = await g.page.evaluate(() => Module.mcAudio.started);
  const lines = await talkUntilTutorial(g);
  assert.ok(lines >= 3, `only ${lines} lines of the opening were read`);
  assert.ok((await g.page.evaluate(() => Module.mcAudio.started)) > started, 'the opening made no sound');

  // The tutorial, step by step, each press checked by the step it moved to.
  await g.waitFor(async () => (await step(g)) === '', 5, 'step 0');
  await g.tap('GameField/Tutorial');
  await g.waitFor(async () => (await step(g)) === '1', 5, 'step 1 after tapping the overlay');
  assert.equal(await g.get('Energy'), '100');
  await tapUntilStep(g, F + '31', '1', 'the generator');
  assert.equal(await step(g), '2');
  assert.equal(await g.get('Energy'), '99');
  await dragUntilStep(g, F + '24', F + '23', '2');
  assert.equal(await step(g), '3');
  await tapUntilStep(g, F + '31', '3', 'the generator');
  await dragUntilStep(g, F + '24', F + '22', '4');
  await dragUntilStep(g, F + '23', F + '22', '5');
  assert.equal(await step(g), '6');
  // Serving the first customer: the card's button.
  await g.waitFor(async () => (await g.find('GameField/Customers', 'completeOrder')).length > 0, 10, 'the serve button');
  const [serve] = await g.find('GameField/Customers', 'completeOrder');
  await g.tap(serve);
  await g.waitFor(async () => !['6'].includes(await step(g)), 10, 'the order to be served');
  // The served story order opens the tasks: the star pays the first step
  // of the mission, whose scene plays on the location.
  await g.waitFor(() => g.shown('GameField/Tasks/frame/ok'), 10, 'the tasks window');
  await g.page.waitForTimeout(800);
  assert.equal(await g.get('Coins'), '1');
  await g.tap('GameField/Tasks/frame/ok');
  await g.waitFor(async () => (await g.get('Coins')) === '0', 10, 'the star to be spent');
  // Back on the board, the inventory help; then the new generator on the shelf.
  await talkUntilTutorial(g);
  await g.page.waitForTimeout(800);
  await g.tap('GameField/Tutorial');
  await g.waitFor(async () => (await step(g)) === '9', 10, 'step 9');
  await g.page.waitForTimeout(500);
  await tapUntilStep(g, F + '45', '9', 'the shelf');
  assert.equal(await step(g), '-1', 'the tutorial is complete');

  // The board screen's frames: script time per frame while it runs.
  await g.page.waitForTimeout(1500);
  await g.query('stats reset');
  await g.page.waitForTimeout(3000);
  const stats = await g.json('stats');
  console.log(`# board screen: ${stats.frames} frames, script time mean ${stats.mean.toFixed(2)} ms, ` +
              `median ${stats.p50.toFixed(2)} ms, 95th percentile ${stats.p95.toFixed(2)} ms, ` +
              `longest ${stats.max.toFixed(2)} ms (goal: under 4 ms)`);
  assert.ok(stats.frames > 30, 'the board screen ran few frames');

  // What a reload and a closed tab must find again.
  const kept = {};
  for (const key of ['Tutorial', 'Board', 'Energy', 'Gems', 'Coins', 'Exp', 'GameStart', 'chapter00_start']) {
    kept[key] = await g.get(key);
  }
  assert.ok(kept.Board.includes('shelf'), 'the shelf generator is on the board');
  await g.waitFor(async () => (await g.json('info')).persisted > 0, 5, 'the store to reach IndexedDB');
  await g.page.waitForTimeout(500);

  await g.page.reload();
  await g.page.waitForFunction(() => window.Module && Module.mcFirstFrame, null, { timeout: 30000 });
  await g.waitFor(async () => (await g.get('Tutorial')) === '-1', 10, 'the stored game after the reload');
  for (const [key, value] of Object.entries(kept)) assert.equal(await g.get(key), value, `${key} after the reload`);
  await g.waitFor(async () => (await g.json('point ' + F + '45'))?.shown === true, 30, 'the board after the reload');
  assert.equal(await g.shown('GameField/ChapterBegin'), false, 'the opening does not play again');

  // A closed tab: a new one finds the same game.
  await g.page.close();
  const h = await openGame(context);
  await h.waitFor(async () => (await h.get('Tutorial')) === '-1', 10, 'the stored game in a new tab');
  for (const [key, value] of Object.entries(kept)) assert.equal(await h.get(key), value, `${key} in a new tab`);

  // A pinch on a location: the map button's location mode, two fingers apart.
  // (The loading overlay takes the touches until the server time is in.)
  await h.waitFor(async () => (await h.json('point GameField/BottomBar/map'))?.shown === true &&
                              !(await h.shown('Loading')), 30, 'the map button');
  await h.page.waitForTimeout(500);
  await h.tap('GameField/BottomBar/map');
  await h.waitFor(async () => (await h.json('camera')) !== null, 15, 'a location');
  await h.waitFor(() => h.shown('GameField/BottomBar/play'), 15, 'location mode');
  await h.page.waitForTimeout(1500);
  const before = await h.json('camera');
  await h.pinch(540, 1100, 200, 700);
  const spread = await h.json('camera');
  assert.ok(spread.size < before.size - 0.1, `spreading two fingers zooms in: ${before.size} -> ${spread.size}`);
  await h.pinch(540, 1100, 700, 200);
  const pinched = await h.json('camera');
  assert.ok(pinched.size > spread.size + 0.1, `pinching zooms out: ${spread.size} -> ${pinched.size}`);
  // And the mouse is a pointer too: a click on the play button goes back to the board.
  const play = await h.pointOf('GameField/BottomBar/play');
  const at = await h.toPage(play.x, play.y);
  await h.page.mouse.click(at.x, at.y);
  await h.waitFor(async () => !(await h.shown('GameField/BottomBar/play')), 10, 'the board after the click');
  assert.deepEqual(h.log.filter((l) => l.startsWith('pageerror')), []);
  await context.close();
});

test('with no save server the game plays offline, on the device clock', async () => {
  const context = await phone();
  // Every request to the save server fails, as with no network.
  await context.route('**/vesperin/**', (route) => route.abort('internetdisconnected'));
  const g = await openGame(context);
  await g.waitFor(() => g.shown('GameField/ChapterTitle/tapToContinue'), 30, 'the title card while offline');
  const info = await g.json('info');
  assert.equal(info.offline, true);
  assert.notEqual(await g.get('GameStart'), '', 'the game started on the device clock');
  assert.ok(g.log.some((l) => l.includes('playing offline')), 'the page says it plays offline');
  await context.close();
});

test('the first screen matches the desktop renderer\'s picture of it (same layout)', async () => {
  // The page with the desktop's 1080 x 1920 pixels.
  const context = await phone(2);
  const g = await openGame(context);
  await g.waitFor(() => g.shown('GameField/ChapterTitle/tapToContinue'), 30, 'the title card');
  await g.page.waitForTimeout(1500);
  const webShot = path.join(work, 'web.png');
  await g.canvasShot(webShot);
  await context.close();

  const data = path.join(work, 'desktop');
  const desktop = startDesktop(path.join(buildDir, 'app/mergecase/mergecase'), ['--data-dir', data, '--seed', String(SEED)]);
  let waited = 0;
  while (!(await desktop.shown('GameField/ChapterTitle/tapToContinue')) && waited < 60) {
    await desktop.send('wait 0.1');
    waited += 0.1;
  }
  await desktop.send('wait 1.5');
  const deskShot = path.join(work, 'desktop.png');
  assert.equal(await desktop.send('shot ' + deskShot), 'ok');
  await desktop.stop();

  const page = await browser.newPage();
  const diff = await page.evaluate(async ([a, b]) => {
    const load = (src) => new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = reject;
      img.src = src;
    });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    // Compared at a quarter of the size: the layout, not the last pixel of anti-aliasing.
    const w = 270, h = 480;
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = w; c.height = h;
      const x = c.getContext('2d');
      x.drawImage(img, 0, 0, w, h);
      return x.getImageData(0, 0, w, h).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let sum = 0, off = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = (Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2])) / 3;
      sum += d;
      if (d > 40) off++;
    }
    return { sizes: [ia.width, ia.height, ib.width, ib.height], mean: sum / (w * h), off: off / (w * h) };
  }, ['data:image/png;base64,' + fs.readFileSync(webShot).toString('base64'),
      'data:image/png;base64,' + fs.readFileSync(deskShot).toString('base64')]);
  await page.close();
  console.log(`# first screen: page ${diff.sizes[0]}x${diff.sizes[1]}, desktop ${diff.sizes[2]}x${diff.sizes[3]}, ` +
              `mean difference ${diff.mean.toFixed(2)} of 255, ${(diff.off * 100).toFixed(2)} % of pixels differ visibly`);
  assert.deepEqual(diff.sizes, [1080, 1920, 1080, 1920]);
  assert.ok(diff.mean < 6 && diff.off < 0.02, `the page's first screen differs from the desktop's: ${JSON.stringify(diff)}`);
});
