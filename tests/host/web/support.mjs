// What the page's browser tests share: the page served from localhost, Debian's chromium
// driven through playwright-core, a page whose screen pixels can be aimed at, and the desktop
// program's headless run of a script.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};
export const pageDir = path.resolve(option('--page') ?? 'build-web');
export const malerik = path.resolve(option('--malerik') ?? 'build/malerik');
const only = option('--only');
export const scripts = [];
for (let i = args.indexOf('--scripts') + 1; i > 0 && i < args.length && !args[i].startsWith('--'); ++i) {
  scripts.push(path.resolve(args[i]));
}

function findChromium() {
  if (process.env.MALERIK_CHROMIUM) return process.env.MALERIK_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return null;
}

let playwright;
try {
  playwright = await import('playwright-core');
} catch {
  console.log('SKIP: playwright-core is not installed (npm ci in tests/host/web)');
  process.exit(process.env.CI ? 1 : 77);
}
const chromium = findChromium();
if (!chromium || !fs.existsSync(path.join(pageDir, 'index.html'))) {
  console.log(`SKIP: ${chromium ? 'no page in ' + pageDir + ' (scripts/web.sh builds it)' : 'no chromium on PATH'}`);
  process.exit(process.env.CI ? 1 : 77);
}

// The page and the scripts, from localhost.
export const scriptDir = fs.mkdtempSync(path.join(os.tmpdir(), 'malerik-web-'));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.txt': 'text/plain' };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  const root = url.pathname.startsWith('/scripts/') ? scriptDir : pageDir;
  const rel = url.pathname.startsWith('/scripts/') ? url.pathname.slice(9) : url.pathname.slice(1) || 'index.html';
  const file = path.join(root, path.normalize(rel));
  if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
export const base = `http://127.0.0.1:${server.address().port}/`;

export const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
export const browser = await playwright.chromium.launch({ executablePath: chromium, headless: true, args: flags });

export let failures = 0;
export async function test(name, body) {
  if (only && !name.includes(only)) return;
  const started = Date.now();
  try {
    await body();
    console.log(`PASS ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failures;
    console.log(`FAIL ${name}: ${e.stack ?? e}`);
  }
}
export function check(ok, message) {
  if (!ok) throw new Error(message);
}

// A page whose screen pixels can be aimed at: (x, y) of the 640 x 480 screen to page places.
export async function openPage(context, query = '') {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(base + 'index.html' + query);
  await page.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
  page.errors = errors;
  // A place on screen pixel (x, y): a whole CSS pixel inside it where there is one (a mouse's
  // places are whole CSS pixels), else its middle.
  page.at = async (x, y) => {
    const box = await page.locator('#screen').boundingBox();
    const place = (from, size, n, count) => {
      const start = from + n * size / count, end = from + (n + 1) * size / count;
      const whole = Math.ceil(start + 0.05);
      return whole < end - 0.05 ? whole : (start + end) / 2;
    };
    return [place(box.x, box.width, x, 640), place(box.y, box.height, y, 480)];
  };
  page.click640 = async (x, y, after = 600) => {
    const [px, py] = await page.at(x, y);
    await page.mouse.move(px, py);
    await page.waitForTimeout(60);
    await page.mouse.down();
    await page.waitForTimeout(80);
    await page.mouse.up();
    await page.waitForTimeout(after);
  };
  page.drag640 = async (x0, y0, x1, y1) => {
    const [ax, ay] = await page.at(x0, y0);
    const [bx, by] = await page.at(x1, y1);
    await page.mouse.move(ax, ay);
    await page.waitForTimeout(60);
    await page.mouse.down();
    await page.mouse.move(bx, by, { steps: 20 });
    await page.waitForTimeout(100);
    await page.mouse.up();
    await page.waitForTimeout(400);
  };
  // Keys as a keyboard gives them, Danish letters included (keyboard.type would paste
  // those as text, which no key event carries).
  page.typeKeys = async (text) => {
    const cdp = await context.newCDPSession(page);
    for (const key of text) {
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key, text: key });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key });
      await page.waitForTimeout(30);
    }
    await cdp.detach();
  };
  // The canvas element's pixels, a character for each colour seen.
  page.pixels = () => page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, 640, 480).data;
    const seen = new Map();
    let out = '';
    for (let i = 0; i < d.length; i += 4) {
      const rgb = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
      if (!seen.has(rgb)) seen.set(rgb, String.fromCharCode(65 + seen.size));
      out += seen.get(rgb);
    }
    return { out, colours: [...seen.keys()] };
  }).then(({ out, colours }) => Array.from(out, (ch) => colours[ch.charCodeAt(0) - 65]));
  return page;
}

// Where two screens' Canvas areas first differ, or null.
// The program's red (its message colour and the default ink) as the canvas shows it.
export const RED = 0xAA0000;
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The screen's pixels with the program's pointer out of the way (it is drawn in them).
export async function pixelsAside(page) {
  const [x, y] = await page.at(560, 100);
  await page.mouse.move(x, y);
  await page.waitForTimeout(400);
  return page.pixels();
}

export function canvasDiff(a, b) {
  for (let y = 37; y <= 457; ++y) {
    for (let x = 7; x <= 632; ++x) {
      if (a[y * 640 + x] !== b[y * 640 + x]) return `first difference at (${x}, ${y})`;
    }
  }
  return null;
}
export function countChanged(a, b, x0, y0, x1, y1) {
  let n = 0;
  for (let y = y0; y <= y1; ++y) {
    for (let x = x0; x <= x1; ++x) n += a[y * 640 + x] !== b[y * 640 + x];
  }
  return n;
}

// The same script in the page and in `malerik --headless`: every file either leaves (the
// dumps, the saved pictures, the printer's output) byte for byte, and the exit status.
export function runNative(scriptFile) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'malerik-native-'));
  const r = spawnSync(malerik, ['--headless', '--script', scriptFile], { cwd: dir, encoding: 'latin1' });
  const files = {};
  for (const n of fs.readdirSync(dir)) files[n] = fs.readFileSync(path.join(dir, n));
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: r.status, files };
}


// Ends the run: the browser, the server and the scripts' directory; the exit status.
export async function finish() {
  await browser.close();
  server.close();
  fs.rmSync(scriptDir, { recursive: true, force: true });
  process.exit(failures ? 1 : 0);
}
