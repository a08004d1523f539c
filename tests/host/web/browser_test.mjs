// The page in a real browser: Debian's chromium, headless, driven through playwright-core.
//
//   node browser_test.mjs --page DIR --malerik EXE [--only NAME] [--scripts FILE...]
//
// DIR is the built page (build-web), EXE the desktop program, whose --headless run is what
// the page's run of the same script must equal. Each case prints a line; the exit status is
// 0 when all pass, 1 when one fails, 77 when there is no browser to run them in. The page in
// other hands (touch, pen, phones, keyboards, tabs, no storage, offline) is hands_test.mjs.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  base, browser, canvasDiff, check, countChanged, finish, malerik, openPage, pageDir, runNative, scriptDir, scripts, test,
} from './support.mjs';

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
    page.locator('#pictures tr', { hasText: 'bild12' }).locator('button', { hasText: 'PNG' }).click()]);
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

// The page holds the fonts, so its licences and the fonts' acknowledgements go with it: the
// files beside it, linked from it, kept for offline use too.
await test('Page.LicencesGoWithIt', async () => {
  const context = await browser.newContext();
  const page = await openPage(context);
  const links = await page.evaluate(() => Array.from(document.querySelectorAll('a[href$=".txt"]')).map((a) => a.href));
  check(links.length === 3, `links to ${links.join(', ')}`);
  const texts = await Promise.all(links.map((l) => page.evaluate((u) => fetch(u).then((r) => r.ok ? r.text() : ''), l)));
  check(texts.some((t) => t.includes('GNU GENERAL PUBLIC LICENSE')), 'no GPL text');
  check(texts.some((t) => t.includes('A. V. Hershey') && t.includes('James Hurt')), 'no Hershey acknowledgements');
  await context.close();
});

await import('./hands_test.mjs');
await import('./share_test.mjs');
await import('./page_test.mjs');
await finish();
