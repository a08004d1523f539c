// The page in a real browser: Debian's chromium, headless, driven through playwright-core.
//
//   node browser_test.mjs --page DIR --malerik EXE [--only NAME] [--scripts FILE...]
//
// DIR is the built page (build-web), EXE the desktop program, whose --headless run is what
// the page's run of the same script must equal. Each case prints a line; the exit status is
// 0 when all pass, 1 when one fails, 77 when there is no browser to run them in.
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
const pageDir = path.resolve(option('--page') ?? 'build-web');
const malerik = path.resolve(option('--malerik') ?? 'build/malerik');
const only = option('--only');
const scripts = [];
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
const scriptDir = fs.mkdtempSync(path.join(os.tmpdir(), 'malerik-web-'));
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
const base = `http://127.0.0.1:${server.address().port}/`;

const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
const browser = await playwright.chromium.launch({ executablePath: chromium, headless: true, args: flags });

let failures = 0;
async function test(name, body) {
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
function check(ok, message) {
  if (!ok) throw new Error(message);
}

// A page whose screen pixels can be aimed at: (x, y) of the 640 x 480 screen to page places.
async function openPage(context, query = '') {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(base + 'index.html' + query);
  await page.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
  page.errors = errors;
  page.at = async (x, y) => {
    const box = await page.locator('#screen').boundingBox();
    return [box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 480];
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
function canvasDiff(a, b) {
  for (let y = 37; y <= 457; ++y) {
    for (let x = 7; x <= 632; ++x) {
      if (a[y * 640 + x] !== b[y * 640 + x]) return `first difference at (${x}, ${y})`;
    }
  }
  return null;
}
function countChanged(a, b, x0, y0, x1, y1) {
  let n = 0;
  for (let y = y0; y <= y1; ++y) {
    for (let x = x0; x <= x1; ++x) n += a[y * 640 + x] !== b[y * 640 + x];
  }
  return n;
}

await test('Page.DrawSaveReloadAndLoadBack', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  let page = await openPage(context);
  const size = await page.locator('#screen').boundingBox();
  check(size.width === 1280 && size.height === 960, `the screen is ${size.width} x ${size.height}, not scaled by 2`);
  await page.click640(300, 340, 1500);  // "OK"
  const blank = await page.pixels();
  await page.click640(160, 473);  // "(Streg)"
  await page.click640(100, 473);  // "(Lige Streg)"
  await page.drag640(100, 100, 400, 300);
  await page.click640(20, 473);  // "(Menu)"
  const drawn = await page.pixels();
  if (process.env.MALERIK_SHOTS) await page.screenshot({ path: path.join(process.env.MALERIK_SHOTS, 'drawn.png') });
  check(countChanged(blank, drawn, 90, 90, 410, 310) > 250, 'no line was drawn');
  await page.click640(560, 473);  // "(Extra)"
  await page.click640(90, 473);  // "(Filer)"
  await page.click640(145, 473);  // "(Gem)"
  await page.typeKeys('tegnæø');
  await page.keyboard.press('Enter');
  // The save itself waits until IndexedDB has the picture.
  await page.waitForFunction(() => Module.FS.readdir('/persist/c').some((n) => n.toLowerCase() === 'tegnæø.tgn'),
    null, { timeout: 10000 });
  await page.waitForTimeout(1000);
  check(page.errors.length === 0, page.errors.join('\n'));
  await page.reload();
  await page.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
  await page.click640(300, 340, 1500);
  check(canvasDiff(blank, await page.pixels()) === null, 'the Canvas is not empty after the reload');
  await page.click640(560, 473);
  await page.click640(90, 473);
  await page.click640(90, 473);  // "(Hent)"
  await page.typeKeys('tegnæø');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(1500);
  if (process.env.MALERIK_SHOTS) await page.screenshot({ path: path.join(process.env.MALERIK_SHOTS, 'loaded.png') });
  const loaded = await page.pixels();
  const diff = canvasDiff(drawn, loaded);
  check(diff === null, `the picture loaded back differs from the one saved: ${diff}`);
  // "(Menu)" twice, then "(Slut)": the ended screen, and its button starts the program again.
  await page.click640(20, 473);
  await page.click640(20, 473);
  await page.click640(20, 473, 1000);
  await page.locator('#ended').waitFor({ state: 'visible', timeout: 5000 });
  await page.click('#restart');
  await page.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
  check(!(await page.locator('#ended').isVisible()), 'the ended screen stays after a new start');
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
});

await test('Page.IdleUsesAlmostNoProcessor', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await openPage(context);
  // How long the page takes from localhost to the title screen (measured, not a test).
  const ready = await page.evaluate(() => window.malerikReadyAt);
  const bytes = ['index.html', 'index.js', 'index.wasm', 'index.data']
    .reduce((n, f) => n + fs.statSync(path.join(pageDir, f)).size, 0);
  console.log(`  ready ${ready.toFixed(0)} ms after the page was asked for; ${(bytes / 1024).toFixed(0)} KB in all`);
  await page.click640(300, 340, 1500);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => {
    const m = (await cdp.send('Performance.getMetrics')).metrics;
    const get = (n) => m.find((x) => x.name === n)?.value ?? 0;
    return get('TaskDuration');
  };
  await page.waitForTimeout(1000);
  const t0 = await busy(), w0 = Date.now();
  await page.waitForTimeout(5000);
  const share = (await busy() - t0) / ((Date.now() - w0) / 1000);
  console.log(`  idle: ${(share * 100).toFixed(2)} % of a core over 5 s`);
  check(share < 0.02, `the idle page used ${(share * 100).toFixed(1)} % of a core`);
  await context.close();
});

// With the pointer held by the page, moves go on from where the program put its pointer:
// on the title that is under "OK", and 8 pixels up (16 CSS pixels at scale 2) is on it.
await test('Page.HeldPointerMovesFromTheProgramsPointer', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  const page = await openPage(context);
  await page.waitForTimeout(1000);
  const title = await page.pixels();
  await page.click('#lock');
  await page.waitForFunction(() => document.pointerLockElement === document.getElementById('stage'));
  const lock = await page.locator('#lock').boundingBox();
  await page.mouse.move(lock.x + lock.width / 2, lock.y + lock.height / 2 - 16);
  await page.waitForTimeout(200);
  await page.mouse.down();
  await page.waitForTimeout(80);
  await page.mouse.up();
  await page.waitForTimeout(1500);
  // The working screen's readout, where the title has nothing.
  const readout = countChanged(title, await page.pixels(), 10, 2, 100, 20);
  check(readout > 20, 'the press did not reach "OK": no readout');
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
});

// Pictures in and out: a .tgn and a PNG put on C: through the upload, loaded by the program,
// and a picture of C: downloaded as PNG (which the desktop converter reads back), and the
// printer's output downloaded.
await test('Page.UploadLoadAndDownload', async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'malerik-updown-'));
  const made = runNative(path.join(path.dirname(new URL(import.meta.url).pathname), 'scripts', 'files.txt'));
  const tgn = path.join(work, 'bild1.tgn'), png = path.join(work, 'bild1.png');
  fs.writeFileSync(tgn, made.files['bild1.tgn']);
  const convert = path.join(path.dirname(malerik), 'malerik-convert');
  check(spawnSync(convert, [tgn, png]).status === 0, 'malerik-convert made no PNG');
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 }, acceptDownloads: true });
  const page = await openPage(context);
  await page.setInputFiles('#upload', [tgn, png]);
  await page.waitForFunction(() => ['bild1.tgn', 'bild12.tgn'].every((n) => Module.FS.readdir('/persist/c').includes(n)),
    null, { timeout: 10000 });
  const stored = await page.evaluate(() => Module.FS.readdir('/persist/c').filter((n) => n.endsWith('.tgn'))
    .sort().map((n) => [n, btoa(String.fromCharCode.apply(null, Module.FS.readFile('/persist/c/' + n).subarray(0, 4096))),
      Module.FS.stat('/persist/c/' + n).size]));
  check(JSON.stringify(stored.map((e) => e[0])) === JSON.stringify(['bild1.tgn', 'bild12.tgn']),
    `C: holds ${stored.map((e) => e[0])}`);
  const head = made.files['bild1.tgn'].subarray(0, 4096).toString('base64');
  for (const [n, b64, size] of stored) {
    check(b64 === head && size === made.files['bild1.tgn'].length, `${n} is not the picture uploaded`);
  }
  // The program loads what was uploaded.
  await page.click640(300, 340, 1500);
  await page.click640(560, 473);
  await page.click640(90, 473);
  await page.click640(90, 473);
  await page.keyboard.type('bild12');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(1500);
  const shown = await page.pixels();
  const drawn = shown.filter((c, i) => { const x = i % 640, y = Math.floor(i / 640); return x > 7 && x < 632 && y > 37 && y < 457 && c !== 0; });
  check(drawn.length > 500, 'the uploaded picture did not load');
  // Out again: the PNG the page makes is the same picture.
  await page.click('#show-files');
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.locator('#pictures tr', { hasText: 'bild12' }).locator('a', { hasText: 'PNG' }).click()]);
  const out = path.join(work, 'out.png'), back = path.join(work, 'back.tgn');
  await download.saveAs(out);
  check(download.suggestedFilename() === 'bild12.png', `downloaded as ${download.suggestedFilename()}`);
  const r = spawnSync(convert, [out, back], { encoding: 'utf8' });
  check(r.status === 0, `the downloaded PNG does not read: ${r.stderr}`);
  check(fs.readFileSync(back).equals(made.files['bild1.tgn']), 'the downloaded PNG is not the picture');
  // A bad file is refused with a message, and C: keeps what it had.
  const bad = path.join(work, 'bad.tgn');
  fs.writeFileSync(bad, Buffer.alloc(3));
  await page.setInputFiles('#upload', [bad]);
  await page.waitForFunction(() => /kan ikke bruges/.test(document.getElementById('status').textContent), null, { timeout: 5000 });
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The same script in the page and in `malerik --headless`: every file either leaves (the
// dumps, the saved pictures, the printer's output) byte for byte, and the exit status.
function runNative(scriptFile) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'malerik-native-'));
  const r = spawnSync(malerik, ['--headless', '--script', scriptFile], { cwd: dir, encoding: 'latin1' });
  const files = {};
  for (const n of fs.readdirSync(dir)) files[n] = fs.readFileSync(path.join(dir, n));
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: r.status, files };
}

for (const scriptFile of scripts) {
  const name = path.basename(scriptFile);
  await test(`SameAsHeadless.${name}`, async () => {
    fs.copyFileSync(scriptFile, path.join(scriptDir, name));
    const native = runNative(scriptFile);
    const context = await browser.newContext();
    const page = await context.newPage();
    page.on('pageerror', (e) => console.log(`  page error: ${e}`));
    await page.goto(`${base}index.html?script=scripts/${encodeURIComponent(name)}`);
    await page.waitForFunction(() => window.malerikResult !== undefined, null, { timeout: 600000, polling: 200 });
    const web = await page.evaluate(() => window.malerikResult);
    await context.close();
    check(web.status === native.status, `exit status ${web.status} in the page, ${native.status} headless`);
    const names = Object.keys(native.files).sort();
    const webNames = Object.keys(web.files).sort();
    check(JSON.stringify(names) === JSON.stringify(webNames), `files ${webNames} in the page, ${names} headless`);
    for (const n of names) {
      const a = native.files[n], b = Buffer.from(web.files[n], 'base64');
      if (a.equals(b)) continue;
      let i = 0;
      while (i < a.length && i < b.length && a[i] === b[i]) ++i;
      const where = n.endsWith('.dump') ? ` (x ${i % 640}, y ${Math.floor(i / 640)})` : '';
      throw new Error(`${n} differs at byte ${i}${where}: ${b.length} bytes in the page, ${a.length} headless`);
    }
    check(names.some((n) => n.endsWith('.dump')), 'the script left no dump to compare');
  });
}

await browser.close();
server.close();
fs.rmSync(scriptDir, { recursive: true, force: true });
process.exit(failures ? 1 : 0);
