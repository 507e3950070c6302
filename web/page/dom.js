// The page's elements, its messages and drawing only what changed.

export const $ = (id) => document.getElementById(id);

export function showError(message) {
  $('error').textContent = message || '';
  $('error').hidden = !message;
}

export function showNotice(message) {
  $('notice').textContent = message || '';
  $('notice').hidden = !message;
}

// Redraws `element` only when what it shows changes, so that the many drawings of one position
// while its values stream in leave the element and its children as they are.
export function redrawOnChange(element, shown, draw) {
  const key = JSON.stringify(shown);
  if (element.dataset.drawn === key) return;
  element.dataset.drawn = key;
  draw();
}
