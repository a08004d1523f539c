// The page in every hand: touch and pen, phones and tablets, the keyboard alone, two tabs at
// once, a browser without storage, no network, uploads of the wrong kind, and a session
// brought back after its tab was closed.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { base, browser, check, countChanged, openPage, pixelsAside, RED, sleep, test } from './support.mjs';

// "(Extra)", "(Filer)", "(Gem)", a name and Enter; done when the browser has stored it.
async function save(page, name) {
  await page.click640(560, 473);
  await page.click640(90, 473);
  await page.click640(145, 473);
  await page.typeKeys(name);
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => Module.FS.readdir('/persist/c').includes(n + '.tgn'), name, { timeout: 10000 });
  await page.waitForTimeout(500);
}

// The pictures the browser has stored for the site, as another tab sees them.
async function stored(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.open('malerik');
    r.onerror = () => reject(r.error);
    r.onsuccess = () => {
      const q = r.result.transaction('meta').objectStore('meta').getAllKeys();
      q.onsuccess = () => { resolve(q.result); r.result.close(); };
    };
  }));
}

async function touchDrag(page, cdp, from, to, steps = 12) {
  const [ax, ay] = await page.at(...from);
  const [bx, by] = await page.at(...to);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: ax, y: ay }] });
  for (let i = 1; i <= steps; ++i) {
    const x = ax + (bx - ax) * i / steps, y = ay + (by - ay) * i / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
    await sleep(30);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(500);
}

await test('Hands.TouchDrawsAndTheBrowserTakesNoGesture', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2,
    hasTouch: true, isMobile: true });
  const page = await openPage(context);
  const cdp = await context.newCDPSession(page);
  const [ox, oy] = await page.at(300, 340);
  await page.touchscreen.tap(ox, oy);  // "OK": a tap is a click
  await page.waitForTimeout(1500);
  const before = await page.pixels();
  const address = page.url(), back = await page.evaluate(() => history.length);
  // With the pen (the tool the program starts with) a drag leaves a dot at every place read.
  await touchDrag(page, cdp, [100, 200], [500, 200]);
  const after = await page.pixels();
  check(countChanged(before, after, 90, 190, 510, 210) > 10, 'the touch drag drew nothing');
  check(page.url() === address, `the drag took the browser to ${page.url()}`);
  check(await page.evaluate(() => history.length) === back, 'the drag changed the history');
  check(await page.evaluate(() => getComputedStyle(document.getElementById('stage')).touchAction) === 'none',
    'the picture lets the browser take touch gestures');
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
});

// On a phone, a tablet and a laptop at 125 %: the picture fills at least 85 % of the largest
// 4:3 box, and a click at the Canvas' corner pixels lands on those pixels.
await test('Hands.AnyScreenFillsItsBoxAndClicksLandOnTheirPixels', async () => {
  for (const v of [{ width: 390, height: 844, dpr: 3, touch: true }, { width: 1024, height: 768, dpr: 2, touch: true },
    { width: 1366, height: 768, dpr: 1.25 }]) {
    const name = `${v.width} x ${v.height} at ${v.dpr}`;
    const context = await browser.newContext({ viewport: { width: v.width, height: v.height }, deviceScaleFactor: v.dpr,
      hasTouch: !!v.touch, isMobile: !!v.touch });
    const page = await openPage(context);
    const stage = await page.locator('#stage').boundingBox();
    const shown = await page.locator('#screen').boundingBox();
    const box = Math.min(stage.width, stage.height * 4 / 3);
    console.log(`  ${name}: the picture ${shown.width.toFixed(0)} x ${shown.height.toFixed(0)} CSS pixels of a ${box.toFixed(0)} box`);
    check(shown.width >= 0.85 * box - 1, `${name}: ${shown.width} wide in a box of ${box}`);
    check(Math.abs(shown.width * 3 - shown.height * 4) < 2, `${name}: not 4:3`);
    // A phone's screen pixels are smaller than a CSS pixel, which a mouse's places are counted
    // in: there a finger (whose places are exact) taps.
    const press = async (x, y, after = 600) => {
      if (!v.touch) return page.click640(x, y, after);
      const [px, py] = await page.at(x, y);
      await page.touchscreen.tap(px, py);
      return page.waitForTimeout(after);
    };
    await press(300, 340, 1500);
    await press(7, 37);
    await press(632, 457);
    const px = await pixelsAside(page);
    check(px[37 * 640 + 7] === RED, `${name}: the click at (7, 37) missed`);
    check(px[457 * 640 + 632] === RED, `${name}: the click at (632, 457) missed`);
    if (v.width < v.height) check(await page.locator('#turn').isVisible(), `${name}: no word on turning the phone`);
    await context.close();
  }
});

await test('Hands.TwoTabsKeepBothPictures', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  const a = await openPage(context), b = await openPage(context);
  for (const [page, x] of [[a, 100], [b, 300]]) {
    await page.click640(300, 340, 1500);
    await page.click640(x, 200);
  }
  await save(a, 'anna');
  await save(b, 'bent');
  const third = await openPage(context);
  const onC = await third.evaluate(() => Module.FS.readdir('/persist/c').filter((n) => n.endsWith('.tgn')).sort());
  check(JSON.stringify(onC) === '["anna.tgn","bent.tgn"]', `a third tab finds ${onC}`);
  check((await stored(third)).filter((k) => k.endsWith('.tgn')).length === 2, 'the browser does not keep both');
  // The same name in both tabs: the later save is kept whole.
  await a.click640(20, 473);
  await a.click640(20, 473);
  await save(a, 'bent');
  const fourth = await openPage(context);
  const size = await fourth.evaluate(() => Module.FS.stat('/persist/c/bent.tgn').size);
  check(size === 527092, `bent.tgn has ${size} bytes`);
  await context.close();
});

await test('Hands.LeavingWithADrawingNotSavedAsksFirst', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  let asked = 0;
  const watch = (page) => page.on('dialog', (d) => { if (d.type() === 'beforeunload') ++asked; d.dismiss(); });
  const fresh = await openPage(context);
  watch(fresh);
  await fresh.click640(300, 340, 1500);
  await fresh.close({ runBeforeUnload: true });
  await sleep(500);
  check(asked === 0, 'it asked with nothing drawn');
  const drawn = await openPage(context);
  watch(drawn);
  await drawn.click640(300, 340, 1500);
  await drawn.click640(200, 200);
  await drawn.close({ runBeforeUnload: true });
  await sleep(500);
  check(asked === 1, 'it did not ask with a drawing not saved');
  check(!drawn.isClosed(), 'the page closed though the question was answered no');
  await save(drawn, 'gemt');
  await drawn.close({ runBeforeUnload: true });
  await sleep(500);
  check(asked === 1, 'it asked after the drawing was saved');
  await context.close();
});

await test('Hands.WithoutStorageThePageRunsAndSaysSo', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  await context.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
  const page = await openPage(context);
  const said = await page.locator('#status').textContent();
  check(/gemmer ikke/.test(said), `the status says: ${said}`);
  await page.click640(300, 340, 1500);
  await page.click640(200, 200);
  check((await pixelsAside(page))[200 * 640 + 200] === RED, 'the page without storage does not draw');
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
});

await test('Hands.UploadsAreCheckedByWhatTheyHold', async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'malerik-uploads-'));
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await openPage(context);
  const cases = [['x.png', 'hello, I am text', /x\.png kan ikke bruges: den er hverken et PNG-billede/],
    ['tom.tgn', '', /tom\.tgn kan ikke bruges: filen er tom/],
    ['kort.tgn', 'abcd', /kort\.tgn kan ikke bruges: .*4 byte/]];
  for (const [name, content, says] of cases) {
    fs.writeFileSync(path.join(work, name), content);
    await page.setInputFiles('#upload', [path.join(work, name)]);
    await page.waitForFunction((re) => new RegExp(re).test(document.getElementById('status').textContent),
      says.source, { timeout: 5000 });
    const text = await page.locator('#status').textContent();
    check(!/\/upload|InvalidStateError|Error/.test(text), `the refusal shows an internal detail: ${text}`);
  }
  const onC = await page.evaluate(() => Module.FS.readdir('/persist/c').filter((n) => n.endsWith('.tgn')));
  check(onC.length === 0, `C: took ${onC}`);
  await context.close();
  fs.rmSync(work, { recursive: true, force: true });
});

await test('Hands.TheKeyboardAloneReachesEveryButton', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  const page = await openPage(context);
  await page.focus('#stage');
  await page.keyboard.press('Tab');  // the program's key 9: the picture keeps it
  check(await page.evaluate(() => document.activeElement.id) === 'stage', 'Tab left the picture');
  await page.keyboard.press('Control+F6');
  check(await page.evaluate(() => document.activeElement.id) === 'fullscreen', 'Ctrl+F6 did not reach the buttons');
  const reached = [];
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id));
  }
  check(reached.includes('upload-button') && reached.includes('show-files'), `Tab reaches ${reached}`);
  await page.focus('#upload-button');
  const choosing = page.waitForEvent('filechooser', { timeout: 5000 });
  await page.waitForTimeout(300);  // (playwright takes the chooser over only after a moment)
  await page.keyboard.press('Enter');
  check((await choosing).isMultiple(), 'the upload button opens no file chooser');
  const a11y = await page.evaluate(() => ({
    role: document.getElementById('stage').getAttribute('role'),
    name: document.getElementById('stage').getAttribute('aria-label'),
    live: document.getElementById('status').getAttribute('aria-live'),
    titles: [...document.querySelectorAll('#bar button[title]')].map((b) => b.title),
  }));
  check(a11y.role === 'application' && /tegnefladen/.test(a11y.name), `the picture is ${JSON.stringify(a11y)}`);
  check(a11y.live === 'polite', 'the status is no live region');
  check(a11y.titles.every((t) => !/\b(the|and|picture|keep|files?)\b/i.test(t)), `English tooltips: ${a11y.titles}`);
  await context.close();
});

await test('Hands.LoadingShowsItsProgressAndTheButtonsWait', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  await context.route('**/index.wasm', async (route) => { await sleep(1500); await route.continue(); });
  const page = await context.newPage();
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => document.getElementById('progress').value > 0, null, { timeout: 10000 });
  check(await page.locator('#upload-button').isDisabled(), 'the upload button works before the program does');
  check(await page.locator('#progress').isVisible(), 'no progress shown');
  await page.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
  check(!(await page.locator('#upload-button').isDisabled()), 'the upload button stays off');
  check(!(await page.locator('#progress').isVisible()), 'the progress bar stays');
  await context.close();
});

await test('Hands.ResumeBringsBackAClosedTabsDrawing', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  const first = await openPage(context);
  check(await first.locator('#resume').isHidden(), 'Genoptag offered with nothing to resume');
  await first.click640(300, 340, 1500);
  await first.click640(150, 150);
  await first.click640(450, 350);
  await first.waitForTimeout(3000);  // the journal is stored every two seconds
  await first.close();
  const second = await openPage(context);
  await second.locator('#resume').waitFor({ state: 'visible', timeout: 5000 });
  await second.click('#resume');
  const offered = second.locator('#session-list button').first();
  await offered.waitFor({ timeout: 5000 });
  await Promise.all([second.waitForNavigation(), offered.click()]);
  await second.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
  await second.waitForTimeout(1500);
  const px = await pixelsAside(second);
  check(px[150 * 640 + 150] === RED && px[350 * 640 + 450] === RED, 'the drawing did not come back');
  check(second.errors.length === 0, second.errors.join('\n'));
  await context.close();
});

await test('Hands.OfflineFromTheServiceWorker', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await openPage(context);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => caches.keys().then((k) => k.some((n) => n.startsWith('malerik-'))), null, { timeout: 10000 });
  await page.waitForTimeout(1000);
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.malerikReady === true, null, { timeout: 20000 });
  await page.click640(300, 340, 1500);
  await page.click640(200, 200);
  check((await pixelsAside(page))[200 * 640 + 200] === RED, 'the page offline does not draw');
  await context.close();
});

// The page's processor share during a freehand drag of 300 moves: the renderer's main thread
// in all, the page's own script (the program and the page around it) in it, and an empty
// page's share for the same moves, which is the browser's own; for the README's table
// beside the window's (measured, not a test).
async function dragShares(page, context) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const at = page.at ? page.at : async (x, y) => [x, y];
  const [x0, y0] = await at(100, 100);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  const a = await metrics(), w0 = Date.now();
  for (let i = 0; i < 300; ++i) {
    const t = i % 40, dx = (t < 20 ? t : 40 - t) * 20;
    const [x, y] = await at(100 + dx, 100 + Math.floor(i / 40) * 35);
    await page.mouse.move(x, y);
    await sleep(16);
  }
  const b = await metrics(), seconds = (Date.now() - w0) / 1000;
  await page.mouse.up();
  return { task: (b.TaskDuration - a.TaskDuration) / seconds, script: (b.ScriptDuration - a.ScriptDuration) / seconds, seconds };
}

await test('Hands.DragShareOfAProcessor', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  const page = await openPage(context);
  await page.click640(300, 340, 1500);
  await page.click640(160, 473);
  await page.click640(200, 473);
  await page.click640(20, 473);
  const ours = await dragShares(page, context);
  const empty = await context.newPage();
  await empty.setContent('<canvas width="640" height="480" style="width:1280px;height:960px"></canvas>');
  const theirs = await dragShares(empty, context);
  const pct = (v) => (v * 100).toFixed(2) + ' %';
  console.log(`  drag, 300 moves in ${ours.seconds.toFixed(1)} s: the renderer ${pct(ours.task)} of a core, of it the page's ` +
    `script ${pct(ours.script)}; an empty page, the same moves: ${pct(theirs.task)}`);
  await context.close();
});
