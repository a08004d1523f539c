// The page where people meet it first: a phone on its side, messages that move nothing, a
// save the browser cannot keep, the keyboard alone, undo by touch, every unsaved session
// brought back, downloads that fail, an update served with old file dates, and the printed
// page as a PNG of its own.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import { base, browser, check, countChanged, openPage, pageDir, pixelsAside, RED, sleep, test } from './support.mjs';

// Red (the program's message colour) on the menu row right of x: a message, not a menu line.
function messageOnRow(px, x) {
  for (let y = 471; y <= 478; ++y) {
    for (let i = x; i < 640; ++i) if (px[y * 640 + i] === RED) return true;
  }
  return false;
}

await test('Page.SidewaysOnAPhoneThePictureTakesTheHeight', async () => {
  for (const v of [{ width: 844, height: 390, side: true }, { width: 390, height: 844, side: false }]) {
    const name = `${v.width} x ${v.height}`;
    const context = await browser.newContext({ viewport: { width: v.width, height: v.height }, deviceScaleFactor: 3,
      hasTouch: true, isMobile: true });
    const page = await openPage(context);
    const shown = await page.locator('#screen').boundingBox();
    if (v.side) {
      check(shown.height >= 0.9 * v.height, `${name}: the picture is ${shown.width} x ${shown.height}`);
    } else {
      check(shown.width >= 0.9 * v.width, `${name}: the picture is ${shown.width} x ${shown.height}`);
    }
    // Every control can be reached: scrolled to, it lies on the screen and beside the picture.
    for (const id of ['fullscreen', 'upload-button', 'show-files', 'undo', 'redo', 'copy']) {
      const b = page.locator('#' + id);
      await b.scrollIntoViewIfNeeded();
      const box = await b.boundingBox();
      check(box && box.y >= 0 && box.y + box.height <= v.height && box.x + box.width <= v.width,
        `${name}: #${id} cannot be reached (${JSON.stringify(box)})`);
    }
    const again = await page.locator('#screen').boundingBox();
    check(JSON.stringify(again) === JSON.stringify(shown), `${name}: reaching the controls moved the picture`);
    // The words of the menu, opened, take nothing from the picture on its side.
    if (v.side) {
      await page.click('summary');
      const open = await page.locator('#screen').boundingBox();
      check(open.height >= 0.9 * v.height, `${name}: with the menu words open the picture is ${open.height} high`);
    }
    await context.close();
  }
});

await test('Page.AMessageLeavesThePictureWhereItIs', async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'malerik-message-'));
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1.25 });
  const page = await openPage(context);
  const before = await page.locator('#screen').boundingBox();
  const long = path.join(work, 'et-billede-med-et-meget-langt-navn-der-ikke-kan-bruges-'.repeat(3) + '.png');
  fs.writeFileSync(long, 'no picture');
  await page.setInputFiles('#upload', [long]);
  await page.waitForFunction(() => /kan ikke bruges/.test(document.getElementById('status').textContent), null,
    { timeout: 5000 });
  const after = await page.locator('#screen').boundingBox();
  check(JSON.stringify(after) === JSON.stringify(before),
    `the picture went from ${JSON.stringify(before)} to ${JSON.stringify(after)}`);
  check((await page.locator('#status').getAttribute('title')).includes('kan ikke bruges'), 'the whole message is lost');
  await context.close();
  fs.rmSync(work, { recursive: true, force: true });
});

await test('Page.ASaveTheBrowserCannotKeepShowsTheSaveError', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  const page = await openPage(context);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: base.replace(/\/$/, ''), quotaSize: 100 * 1024 });
  let asked = 0;
  page.on('dialog', (d) => { if (d.type() === 'beforeunload') ++asked; d.dismiss(); });
  await page.click640(300, 340, 1500);
  await page.click640(200, 200);
  await page.click640(560, 473);
  await page.click640(90, 473);
  await page.click640(145, 473);
  await page.typeKeys('kvote');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(2500);
  const px = await pixelsAside(page);
  check(messageOnRow(px, 300), 'the menu row shows no save error');
  check(await page.evaluate(() => Module._malerik_unsaved()) === 1, 'the picture counts as saved');
  const said = await page.locator('#status').textContent();
  check(/plads/.test(said) && !/[A-Z][a-z]+Error/.test(said), `the status says: ${said}`);
  await page.close({ runBeforeUnload: true });
  await sleep(500);
  check(asked === 1, 'leaving does not warn');
  const other = await openPage(context);
  const onC = await other.evaluate(() => Module.FS.readdir('/persist/c'));
  check(!onC.includes('kvote.tgn'), 'another tab finds the picture that was not stored');
  await context.close();
});

// Keys as a hand gives them: Alt held with the others.
async function altKeys(page, keys, hold = 40) {
  await page.keyboard.down('Alt');
  for (const k of keys) {
    await page.keyboard.down(k);
    await page.waitForTimeout(hold);
    await page.keyboard.up(k);
    await page.waitForTimeout(15);
  }
  await page.keyboard.up('Alt');
}
// The keyboard's pointer to screen pixel (x, y): first to the top left corner, then there.
async function pointTo(page, x, y) {
  await page.keyboard.down('Alt');
  await page.keyboard.down('Shift');
  for (let i = 0; i < 40; ++i) { await page.keyboard.press('ArrowLeft'); await page.keyboard.press('ArrowUp'); }
  for (let i = 0; i < Math.floor(x / 16); ++i) await page.keyboard.press('ArrowRight');
  for (let i = 0; i < Math.floor(y / 16); ++i) await page.keyboard.press('ArrowDown');
  await page.keyboard.up('Shift');
  for (let i = 0; i < x % 16; ++i) await page.keyboard.press('ArrowRight');
  for (let i = 0; i < y % 16; ++i) await page.keyboard.press('ArrowDown');
  await page.keyboard.up('Alt');
  await page.waitForTimeout(100);
}
async function keyClick(page, x, y, after = 600) {
  await pointTo(page, x, y);
  await altKeys(page, ['k'], 80);
  await page.waitForTimeout(after);
}

await test('Page.TheKeyboardAloneDrawsSavesAndLeavesThePanels', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 }, acceptDownloads: true });
  const page = await openPage(context);
  await page.focus('#stage');
  await page.keyboard.press('Enter');  // "OK" on the title
  await page.waitForTimeout(1500);
  const blank = await pixelsAside(page);
  await page.focus('#stage');
  await keyClick(page, 160, 473);  // "(Streg)"
  await keyClick(page, 100, 473);  // "(Lige Streg)"
  await pointTo(page, 100, 200);
  await altKeys(page, ['l']);  // the button down
  for (let i = 0; i < 20; ++i) await altKeys(page, ['ArrowRight'], 5);
  await page.keyboard.down('Alt');
  await page.keyboard.down('Shift');
  for (let i = 0; i < 15; ++i) await page.keyboard.press('ArrowRight');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Alt');
  await page.waitForTimeout(200);
  await altKeys(page, ['l']);  // and up
  await page.waitForTimeout(500);
  await keyClick(page, 20, 473);  // "(Menu)"
  const drawn = await pixelsAside(page);
  check(countChanged(blank, drawn, 95, 195, 370, 205) > 150, 'no line was drawn by the keyboard');
  await page.focus('#stage');
  await keyClick(page, 560, 473);  // "(Extra)"
  await keyClick(page, 90, 473);  // "(Filer)"
  await keyClick(page, 145, 473);  // "(Gem)"
  await page.typeKeys('tast');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module.FS.readdir('/persist/c').includes('tast.tgn'), null, { timeout: 10000 });
  // "Filer" by the keyboard: opened with Enter, a download with Enter, left with Escape.
  await page.keyboard.press('Control+F6');
  for (let i = 0; i < 12 && await page.evaluate(() => document.activeElement.id) !== 'show-files'; ++i) {
    await page.keyboard.press('Tab');
  }
  check(await page.evaluate(() => document.activeElement.id) === 'show-files', 'Tab does not reach "Filer"');
  await page.keyboard.press('Enter');
  check(await page.locator('#files').isVisible(), 'Enter does not open "Filer"');
  await page.keyboard.press('Tab');
  const downloading = page.waitForEvent('download', { timeout: 5000 });
  await page.keyboard.press('Enter');
  check(/tast/.test((await downloading).suggestedFilename()), 'Enter on a download does nothing');
  await page.keyboard.press('Escape');
  check(await page.locator('#files').isHidden(), 'Escape does not close "Filer"');
  check(await page.evaluate(() => document.activeElement.id) === 'show-files', 'Escape leaves the keys nowhere');
  await page.keyboard.press('Shift+Tab');
  check(await page.evaluate(() => document.activeElement.id) !== 'show-files', 'Shift+Tab stays');
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
});

await test('Page.UndoByButtonAndByATapOfTwoFingers', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2,
    hasTouch: true, isMobile: true });
  const page = await openPage(context);
  const cdp = await context.newCDPSession(page);
  const tap = async (x, y) => {
    const [px, py] = await page.at(x, y);
    await page.touchscreen.tap(px, py);
    await page.waitForTimeout(700);
  };
  await tap(300, 340);
  await page.waitForTimeout(1000);
  check(await page.locator('#undo').isDisabled() && await page.locator('#redo').isDisabled(),
    'undo or redo offered with nothing done');
  await tap(150, 150);
  await tap(400, 300);
  await page.waitForTimeout(500);
  check(!(await page.locator('#undo').isDisabled()), 'nothing to undo after drawing');
  await page.click('#undo');
  await page.waitForTimeout(800);
  let px = await pixelsAside(page);
  check(px[150 * 640 + 150] === RED && px[300 * 640 + 400] !== RED, 'the button did not undo the last dot');
  check(!(await page.locator('#redo').isDisabled()), 'nothing to redo after an undo');
  await page.click('#redo');
  await page.waitForTimeout(800);
  px = await pixelsAside(page);
  check(px[300 * 640 + 400] === RED, 'the button did not redo the dot');
  // Two fingers tapped: the last dot goes, and nothing the tap itself touched stays.
  const [ax, ay] = await page.at(500, 120), [bx, by] = await page.at(560, 140);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: ax, y: ay, id: 1 }] });
  await sleep(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart',
    touchPoints: [{ x: ax, y: ay, id: 1 }, { x: bx, y: by, id: 2 }] });
  await sleep(80);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(1200);
  px = await pixelsAside(page);
  check(px[300 * 640 + 400] !== RED, 'a tap of two fingers did not undo the last dot');
  check(px[120 * 640 + 500] !== RED, 'the first finger of the tap left its dot');
  check(px[150 * 640 + 150] === RED, 'the tap undid more than the last dot');
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
});

await test('Page.EveryClosedTabsDrawingCanBeBroughtBack', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  const spots = { a: [150, 150], b: [450, 350] };
  for (const k of ['a', 'b']) {
    const p = await openPage(context);
    await p.click640(300, 340, 1500);
    await p.click640(...spots[k]);
    await p.waitForTimeout(3000);  // the journal is stored every two seconds
    await p.close();
  }
  const red = (px, [x, y]) => px[y * 640 + x] === RED;
  // A new tab, "Genoptag", the i-th session offered: which drawing came back alone.
  const resume = async (i) => {
    const p = await openPage(context);
    await p.locator('#resume').waitFor({ state: 'visible', timeout: 5000 });
    await p.click('#resume');
    const rows = p.locator('#session-list button');
    await rows.first().waitFor({ timeout: 5000 });
    const n = await rows.count();
    if (i >= n) { await p.close(); return { n }; }
    await Promise.all([p.waitForNavigation(), rows.nth(i).click()]);
    await p.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
    await p.waitForTimeout(1500);
    const px = await pixelsAside(p);
    await p.close();
    return { n, shown: ['a', 'b'].filter((k) => red(px, spots[k])) };
  };
  const first = await resume(0);
  check(first.n >= 2, `Genoptag offers ${first.n} sessions`);
  check(first.shown.length === 1, `the first session offered brought back ${first.shown}`);
  // The other is still offered (the first now in the session that took it on).
  const other = first.shown[0] === 'a' ? 'b' : 'a';
  let found = false;
  for (let i = 0; i < 4 && !found; ++i) {
    const r = await resume(i);
    if (r.shown === undefined) break;
    found = r.shown.length === 1 && r.shown[0] === other;
  }
  check(found, `the drawing of tab ${other} is no longer offered`);
  await context.close();
});

await test('Page.AFailedStartSaysWhatInDanish', async () => {
  const wasm = fs.readFileSync(path.join(pageDir, 'index.wasm'));
  const cases = [
    ['a cut index.wasm', async (c) => c.route('**/index.wasm', (r) => r.fulfill({ body: wasm.subarray(0, wasm.length / 2),
      contentType: 'application/wasm' })), /index\.wasm/],
    ['no index.data', async (c) => c.route('**/index.data', (r) => r.fulfill({ status: 404, body: '' })), /index\.data/],
  ];
  for (const [name, fault, says] of cases) {
    const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
    await fault(context);
    const page = await context.newPage();
    await page.goto(base + 'index.html');
    await page.locator('#failed').waitFor({ state: 'visible', timeout: 10000 });
    const text = await page.locator('#failed-text').textContent();
    check(says.test(text) && !/Failed|Error|fetch/.test(text), `${name}: the page says "${text}"`);
    await page.waitForTimeout(1500);
    check(await page.locator('#loading').isHidden(), `${name}: the progress is shown again over the message`);
    await context.unrouteAll();
    await page.click('#retry');
    await page.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 }).catch(async (e) => {
      throw new Error(`${name}: after "Prøv igen": ${await page.locator('#failed-text').textContent()} ${e}`);
    });
    await context.close();
  }
  // A browser that keeps no site data: the page runs, C: in its memory, and says so.
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  await context.addInitScript(() => {
    const refuse = () => { throw new DOMException('The operation is insecure.', 'SecurityError'); };
    Object.defineProperty(window, 'sessionStorage', { get: refuse });
    Object.defineProperty(window, 'localStorage', { get: refuse });
    window.indexedDB.open = refuse;
  });
  const page = await openPage(context);
  const said = await page.locator('#status').textContent();
  check(/gemmer ikke/.test(said), `without site data the status says: ${said}`);
  await page.click640(300, 340, 1500);
  await page.click640(200, 200);
  check((await pixelsAside(page))[200 * 640 + 200] === RED, 'without site data the page does not draw');
  await context.close();
});

// The page served from a folder of its own with the modification dates of long ago and no
// cache headers (a common server's default): a new version put there while a tab is open
// is what the next start shows.
await test('Page.AnUpdateWithOldFileDatesTakesEffectAtTheNextStart', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'malerik-update-'));
  for (const n of fs.readdirSync(pageDir)) {
    if (fs.statSync(path.join(pageDir, n)).isFile()) fs.copyFileSync(path.join(pageDir, n), path.join(dir, n));
  }
  const old = new Date('2020-01-01T00:00:00Z').toUTCString();
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((req, res) => {
    const rel = new URL(req.url, 'http://localhost').pathname.slice(1) || 'index.html';
    const file = path.join(dir, path.normalize(rel));
    if (!file.startsWith(dir) || !fs.existsSync(file)) { res.writeHead(404).end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream', 'Last-Modified': old });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const at = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  try {
    const page = await context.newPage();
    await page.goto(at);
    await page.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(1000);
    // The new version: another page and another worker.
    const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8').replace('<title>Malerik</title>',
      '<title>Malerik</title><meta name="malerik-test" content="new">');
    fs.writeFileSync(path.join(dir, 'index.html'), html);
    fs.writeFileSync(path.join(dir, 'sw.js'), fs.readFileSync(path.join(dir, 'sw.js'), 'utf8')
      .replace(/var CACHE = 'malerik-[^']*'/, "var CACHE = 'malerik-test-new'"));
    await page.reload();
    await page.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
    // The new worker installed beside the old, which keeps the open tab.
    let waiting = null;
    for (let i = 0; i < 100 && waiting !== 'installed'; ++i) {
      await sleep(200);
      waiting = await page.evaluate(() => navigator.serviceWorker.getRegistration()
        .then((r) => (r && r.waiting ? r.waiting.state : null)));
    }
    check(waiting === 'installed', 'the new version did not install');
    await page.close();
    await sleep(1000);
    const next = await context.newPage();
    await next.goto(at);
    await next.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
    const marker = await next.evaluate(() => !!document.querySelector('meta[name="malerik-test"]'));
    const state = await next.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      const keys = await caches.keys();
      const texts = await Promise.all(keys.map(async (k) => {
        const hit = await (await caches.open(k)).match('index.html');
        return k + ':' + (hit ? (await hit.text()).includes('malerik-test') : 'none');
      }));
      return { active: r && r.active && r.active.state, waiting: !!(r && r.waiting), caches: texts };
    });
    check(marker, `the next start shows the old page (${JSON.stringify(state)})`);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// A page printed in the page: a deflated PNG (not a hundred times that), holding the Canvas
// as it was printed, pixel for pixel.
await test('Page.APrintedPageIsASmallPngOfTheCanvas', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 }, acceptDownloads: true });
  const page = await openPage(context);
  await page.click640(300, 340, 1500);  // "OK" on the title
  await page.click640(150, 150);
  await page.drag640(200, 200, 400, 300);
  // The pointer on the menu row, off the Canvas, while the Canvas is taken.
  const [sx, sy] = await page.at(600, 470);
  await page.mouse.move(sx, sy);
  await page.waitForTimeout(400);
  const canvas = await page.pixels();
  await page.click640(560, 473);  // "(Extra)"
  await page.click640(160, 473, 2500);  // "(Print)"
  await page.click('#show-files');
  const row = page.locator('#printed tr', { hasText: 'udskrift-001.png' });
  await row.waitFor({ timeout: 5000 });
  const [download] = await Promise.all([page.waitForEvent('download'), row.locator('button').click()]);
  const bytes = fs.readFileSync(await download.path());
  check(bytes.length < 20000, `the printed page is ${bytes.length} bytes`);
  const printed = await page.evaluate(async (b64) => {
    const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([data], { type: 'image/png' }));
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const px = [];
    for (let i = 0; i < d.length; i += 4) px.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { w: c.width, h: c.height, px };
  }, bytes.toString('base64'));
  check(printed.w === 626 && printed.h === 421, `the printed page is ${printed.w} x ${printed.h}`);
  for (let y = 0; y < printed.h; ++y) {
    for (let x = 0; x < printed.w; ++x) {
      const want = canvas[(37 + y) * 640 + 7 + x], got = printed.px[y * printed.w + x];
      check(got === want, `the printed page differs at (${x}, ${y}): ${got.toString(16)}, the Canvas ${want.toString(16)}`);
    }
  }
  check(printed.px.filter((p) => p === RED).length > 10, 'nothing was drawn to print');
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
});
