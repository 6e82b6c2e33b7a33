// Drives the game's page in Chromium the way a player's fingers would: every
// press is a real touch event on the canvas (through the DevTools protocol,
// as a phone's touch screen delivers them), aimed at objects the page's
// read-only query (mc_web_query) locates. Shared by the browser test and
// the developer's look at the page (tools/web/look.mjs).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

// Chromium: MC_CHROMIUM, else the first chromium on PATH.
export function chromiumPath() {
  if (process.env.MC_CHROMIUM) return process.env.MC_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch { /* not this one */ }
  }
  throw new Error('no chromium on PATH; install Debian\'s chromium (tools/setup.sh web) or set MC_CHROMIUM');
}

// The flags a quiet headless Chromium on a machine without a network needs.
export const chromiumArgs = [
  '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
  // Sound may start at the first touch, as on a phone, not before.
  '--autoplay-policy=user-gesture-required',
];

export async function launch(playwright) {
  const root = process.getuid?.() === 0;
  return playwright.chromium.launch({
    executablePath: chromiumPath(),
    args: chromiumArgs,
    // Chromium's sandbox cannot run as root; everyone else keeps it.
    chromiumSandbox: !root,
  });
}

export const SCREEN = { width: 1080, height: 1920 };

export class GamePage {
  constructor(page) {
    this.page = page;
    this.log = [];
    page.on('console', (m) => this.log.push(m.text()));
    page.on('pageerror', (e) => this.log.push('pageerror: ' + e.message));
  }

  async open(url) {
    await this.page.goto(url);
    await this.page.waitForFunction(() => window.Module && Module.mcFirstFrame, null, { timeout: 30000 });
    this.cdp = await this.page.context().newCDPSession(this.page);
  }

  query(line) {
    return this.page.evaluate((l) => Module.ccall('mc_web_query', 'string', ['string'], [l]), line);
  }
  async json(line) {
    const text = await this.query(line);
    if (text.startsWith('error')) return null;
    return JSON.parse(text);
  }
  async get(key) { return this.query('get ' + key); }
  async shown(path) {
    const t = await this.json('tree ' + path);
    return !!(t && t.shown);
  }

  // Frames of the page (its requestAnimationFrame), n of them.
  frames(n = 1) {
    return this.page.evaluate((count) => new Promise((resolve) => {
      const step = () => (--count <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), n);
  }

  async waitFor(fn, seconds = 20, what = 'a condition') {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      if (await fn()) return;
      if (Date.now() > end) {
        // MC_WEB_SHOTS: a folder for a picture of what the page showed instead.
        if (process.env.MC_WEB_SHOTS) {
          const file = `${process.env.MC_WEB_SHOTS}/timeout-${Date.now()}.png`;
          await this.canvasShot(file).catch(() => {});
          what += ` (the page then: ${file})`;
        }
        throw new Error(`timed out after ${seconds} s waiting for ${what}`);
      }
      await this.page.waitForTimeout(100);
    }
  }

  // The paths below `root` of the shown objects named `name`, in drawing order.
  async find(root, name) {
    const tree = await this.json('tree ' + root);
    const out = [];
    const walk = (node, path) => {
      if (!node || !node.shown) return;
      if (node.name === name) out.push(path);
      const seen = {};
      for (const c of node.children || []) {
        seen[c.name] = (seen[c.name] || 0) + 1;
        walk(c, `${path}/${c.name}[${seen[c.name]}]`);
      }
    };
    walk(tree, root);
    return out;
  }

  // Canvas units (y up) to the page's CSS pixels.
  async toPage(x, y) {
    const box = await this.page.locator('#canvas').boundingBox();
    return { x: box.x + (x / SCREEN.width) * box.width, y: box.y + (1 - y / SCREEN.height) * box.height };
  }
  async pointOf(path) {
    const p = await this.json('point ' + path);
    if (!p) throw new Error('no object at ' + path);
    return p;
  }

  async touch(type, points) {
    await this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  // A tap with one finger on the object at `path`.
  async tap(path) {
    const p = await this.pointOf(path);
    const at = await this.toPage(p.x, p.y);
    await this.touch('touchStart', [at]);
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(2);
  }

  // One finger from the object at `from` to the object at `to`, in steps, a frame each.
  async drag(from, to, steps = 12) {
    const a = await this.pointOf(from), b = await this.pointOf(to);
    const pa = await this.toPage(a.x, a.y), pb = await this.toPage(b.x, b.y);
    await this.touch('touchStart', [pa]);
    await this.frames(3);
    for (let i = 1; i <= steps; i++) {
      const t = i / steps;
      await this.touch('touchMove', [{ x: pa.x + (pb.x - pa.x) * t, y: pa.y + (pb.y - pa.y) * t }]);
      await this.frames(1);
    }
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(3);
  }

  // Two fingers about the canvas point (cx, cy), from `fromGap` to `toGap`
  // canvas units apart: spreading them zooms in, pinching zooms out.
  async pinch(cx, cy, fromGap, toGap, steps = 12) {
    const at = async (gap) => [await this.toPage(cx - gap / 2, cy), await this.toPage(cx + gap / 2, cy)];
    const begin = await at(fromGap);
    await this.touch('touchStart', [{ ...begin[0], id: 1 }]);
    await this.frames(1);
    await this.touch('touchStart', [{ ...begin[0], id: 1 }, { ...begin[1], id: 2 }]);
    await this.frames(2);
    for (let i = 1; i <= steps; i++) {
      const pts = await at(fromGap + ((toGap - fromGap) * i) / steps);
      await this.touch('touchMove', [{ ...pts[0], id: 1 }, { ...pts[1], id: 2 }]);
      await this.frames(1);
    }
    await this.touch('touchEnd', []);
    await this.frames(3);
  }

  async canvasShot(path) {
    const buf = await this.page.locator('#canvas').screenshot();
    if (path) fs.writeFileSync(path, buf);
    return buf;
  }
}

// Taps through the captions and lines of the story until the board's
// tutorial shows; how many lines were read.
export async function talkUntilTutorial(g) {
  let lines = 0, idle = 0;
  await g.waitFor(async () => {
    if (await g.shown('GameField/Tutorial')) return true;
    idle++;
    if (await g.shown('GameField/NewLevel/frame/reward')) {
      // A level-up: its reward goes into the inventory.
      await g.tap('GameField/NewLevel/frame/reward');
      await g.page.waitForTimeout(800);
      idle = 0;
    } else if (idle > 30 && await g.shown('GameField/BottomBar/play')) {
      // The scene has played out on the location: back to the board.
      await g.tap('GameField/BottomBar/play');
      await g.page.waitForTimeout(800);
      idle = 0;
    } else if (await g.shown('GameField/LocationCaption')) {
      await g.tap('GameField/LocationCaption/back');
      await g.page.waitForTimeout(800);
      idle = 0;
    } else if (await g.shown('GameField/Talk/frame')) {
      await g.tap('GameField/Talk/frame');
      lines++;
      idle = 0;
      await g.page.waitForTimeout(500);
    }
    return false;
  }, 60, 'the board tutorial after the opening');
  return lines;
}

export async function step(g) { return g.get('Tutorial'); }

// Presses with one finger until the tutorial moves on from `from` (a tap on
// a board item first selects it, the second uses it).
export async function tapUntilStep(g, target, from, what) {
  for (let i = 0; i < 3 && (await step(g)) === from; i++) {
    await g.tap(target);
    await g.page.waitForTimeout(700);
  }
  if ((await step(g)) === from) throw new Error(`the tutorial stayed at step ${from} after tapping ${what}`);
}

export async function dragUntilStep(g, a, b, from) {
  await g.drag(a, b);
  await g.waitFor(async () => (await step(g)) !== from, 5, `a merge from ${a} onto ${b}`);
}

