// The site's first script: registers the worker that keeps the site for playing offline.
//
// It waits until the page has loaded and the frame after that is done: registered at once, the
// worker's fetching and storing of the site's files held up the frame that first shows the
// board (docs/performance.md). A browser without service workers just plays online.
if ("serviceWorker" in navigator) {
  addEventListener("load", () => requestAnimationFrame(() => setTimeout(() => {
    navigator.serviceWorker.register("service-worker.js").catch(() => {});
  })));
}
