// Sharing a drawing from the page: the clipboard both ways (with the browser's permission),
// and the time-lapse of the session, made in a worker beside the running program.
import { base, browser, check, openPage, test } from './support.mjs';

const RED = 0xAA0000, BLUE = 0x0000AA;

// The Canvas's pixels as the page shows them, the program's pointer below it on the menu row.
async function canvasShown(page) {
  const [x, y] = await page.at(20, 476);
  await page.mouse.move(x, y);
  await page.waitForTimeout(400);
  const px = await page.pixels();
  const out = [];
  for (let y = 37; y <= 457; ++y) for (let x = 7; x <= 632; ++x) out.push(px[y * 640 + x]);
  return out;
}
function firstDifference(a, b) {
  if (a.length !== b.length) return `${a.length} pixels against ${b.length}`;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) return `first difference at (${i % 626}, ${Math.floor(i / 626)}) of the Canvas`;
  }
  return null;
}
async function statusSays(page, words) {
  await page.waitForFunction((w) => document.getElementById('status').textContent.includes(w), words,
    { timeout: 10000 });
}
async function chord(page, key) {
  await page.locator('#stage').focus();
  await page.keyboard.press(key);
}

await test('Share.CopyAndPasteThroughTheClipboard', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
  const page = await openPage(context);
  await page.click640(300, 340, 1500);
  await page.click640(150, 150);
  const drawn = await canvasShown(page);
  check(drawn[(150 - 37) * 626 + 143] === RED, 'the click drew nothing');

  await chord(page, 'Control+Shift+C');
  await statusSays(page, 'kopieret');
  const copied = await page.evaluate(async () => {
    const items = await navigator.clipboard.read();
    const item = items.find((i) => i.types.includes('image/png'));
    if (!item) return null;
    const image = await createImageBitmap(await item.getType('image/png'));
    const c = new OffscreenCanvas(image.width, image.height);
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const d = g.getImageData(0, 0, image.width, image.height).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { width: image.width, height: image.height, out };
  });
  check(copied && copied.width === 626 && copied.height === 421, 'no 626 x 421 PNG on the clipboard');
  const copyDiff = firstDifference(copied.out, drawn);
  check(!copyDiff, 'the copied PNG: ' + copyDiff);

  // A picture of its own on the clipboard: blue on its left half, of any size.
  await page.evaluate(async () => {
    const c = new OffscreenCanvas(900, 300);
    const g = c.getContext('2d');
    g.fillStyle = '#000000';
    g.fillRect(0, 0, 900, 300);
    g.fillStyle = '#0000aa';
    g.fillRect(0, 0, 313, 300);
    const blob = await c.convertToBlob({ type: 'image/png' });
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
  });
  await chord(page, 'Control+Shift+V');
  await statusSays(page, 'sat ind');
  await page.waitForTimeout(500);
  const pasted = await canvasShown(page);
  for (const [x, y, colour] of [[0, 0, BLUE], [312, 299, BLUE], [313, 0, 0], [0, 300, 0], [625, 420, 0]]) {
    check(pasted[y * 626 + x] === colour, `the pasted picture at (${x}, ${y}) is ${pasted[y * 626 + x].toString(16)}`);
  }
  const journal = await page.evaluate(() => Module.FS.readdir('/journal').filter((n) => n.includes('.open-')));
  check(journal.length === 1, 'the journal kept no copy of the pasted picture: ' + journal);

  await chord(page, 'Control+z');
  await page.waitForTimeout(600);
  const undone = firstDifference(await canvasShown(page), drawn);
  check(!undone, 'Ctrl+Z after the paste: ' + undone);

  await page.evaluate(() => navigator.clipboard.writeText('hej'));
  await chord(page, 'Control+Shift+V');
  await statusSays(page, 'intet billede');
  const still = firstDifference(await canvasShown(page), drawn);
  check(!still, 'a paste of text changed the Canvas: ' + still);
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
});

await test('Share.TimelapseOfTheSessionEndsOnItsCanvas', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1040 }, acceptDownloads: true });
  const page = await openPage(context);
  await page.click640(300, 340, 1500);
  await page.click640(150, 150);
  await page.drag640(200, 200, 400, 300);
  await page.click640(450, 350);
  const shown = await canvasShown(page);
  await page.click('#show-files');
  const download = page.waitForEvent('download', { timeout: 30000 });
  await page.click('#timelapse');
  const file = await download;
  check(/^malerik-tidsforloeb-.*\.gif$/.test(file.suggestedFilename()), 'named ' + file.suggestedFilename());
  await statusSays(page, 'hentet');
  const gif = await page.evaluate(async () => {
    const decoder = new ImageDecoder({ data: window.malerikTimelapse, type: 'image/gif' });
    await decoder.tracks.ready;
    const count = decoder.tracks.selectedTrack.frameCount;
    const { image } = await decoder.decode({ frameIndex: count - 1 });
    const c = new OffscreenCanvas(image.displayWidth, image.displayHeight);
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { count, width: c.width, out };
  });
  check(gif.width === 626 && gif.count >= 3 && gif.count <= 102, `${gif.count} frames ${gif.width} wide`);
  const diff = firstDifference(gif.out, shown);
  check(!diff, 'the last frame: ' + diff);
  check(page.errors.length === 0, page.errors.join('\n'));
  await context.close();
});
